#include "platform/process_identity.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace talmir;
using platform::TokenOwner;

namespace {

std::vector<std::string> partsOf(const std::string& token) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t dash = token.find('-', start);
    parts.push_back(token.substr(start, dash - start));
    start = dash + 1;
  }
  parts.push_back(token.substr(start));
  return parts;
}

std::string joined(const std::vector<std::string>& p) { return p[0] + "-" + p[1] + "-" + p[2] + "-" + p[3]; }

}  // namespace

TEST(ProcessIdentity, TellsAProcessThatIsGoneFromOneThatRuns) {
  const std::string& own = platform::processToken();
  EXPECT_EQ(own.find_first_of("_/. "), std::string::npos) << own;
  EXPECT_EQ(platform::ownerOfToken(own), TokenOwner::SELF);

  // A child's token while it runs, and after it has ended.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    std::string token = platform::processToken();
    (void)!::write(ready[1], token.data(), token.size());
    ::close(ready[1]);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char buffer[256];
  ssize_t n = ::read(ready[0], buffer, sizeof buffer);
  ::close(ready[0]);
  ASSERT_GT(n, 0);
  std::string childToken(buffer, static_cast<size_t>(n));
  EXPECT_EQ(platform::ownerOfToken(childToken), TokenOwner::RUNNING);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(platform::ownerOfToken(childToken), TokenOwner::GONE);

  // The same process id started at another time is another process.
  auto parts = partsOf(own);
  auto restarted = parts;
  restarted[1] = "1";
  EXPECT_EQ(platform::ownerOfToken(joined(restarted)), TokenOwner::GONE);
  auto rebooted = parts;
  rebooted[2] = "00000000";
  EXPECT_EQ(platform::ownerOfToken(joined(rebooted)), TokenOwner::GONE);
  // Another host's processes are never judged from here.
  auto remote = parts;
  remote[3] = "elsewhere";
  remote[1] = "1";
  EXPECT_EQ(platform::ownerOfToken(joined(remote)), TokenOwner::RUNNING);
  for (const char* bad : {"", "1234", "x-1-2-h", "1-y-2-h", "1-2-3-"})
    EXPECT_EQ(platform::ownerOfToken(bad), TokenOwner::INVALID) << bad;
}
