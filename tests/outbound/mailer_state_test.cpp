// What the mailer keeps beside the mail (.try, .hld, its busy flags with
// their processes) as read and judged here, and the hang-up signal to the
// process of its pid file.
#include "outbound/mailer_state.h"

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>

#include "outbound/layout.h"
#include "outbound/mailer_signal.h"
#include "outbound_fixture.h"
#include "support/hangup_counter.h"
#include "support/test_support.h"

namespace talmir::outbound_test {

using namespace outbound;
using talmir::testing::HangupCounter;
using talmir::testing::waitUntil;

namespace {

void setModified(const std::string& path, time_t when) {
  utimbuf times{when, when};
  utime(path.c_str(), &times);
}

// A process id that runs no process now: a child that has ended.
long endedProcessId() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(MailerFiles, TriesAndHoldAsBinkdWritesThem) {
  // ok 0, bad 1, the reason's length, the reason.
  auto tries =
      parseCallTries(std::string("\0\0\1\0\x12"
                                 "Connection refused",
                                 23));
  ASSERT_TRUE(tries);
  EXPECT_EQ(tries->ok, 0);
  EXPECT_EQ(tries->bad, 1);
  EXPECT_EQ(tries->reason, "Connection refused");
  tries =
      parseCallTries(std::string("\x01\x01\x02\x01\x0b"
                                 "CONNECT/BND",
                                 16));
  ASSERT_TRUE(tries);
  EXPECT_EQ(tries->ok, 257);
  EXPECT_EQ(tries->bad, 258);
  // A length past the end is cut to what is there; control characters are not shown.
  EXPECT_EQ(parseCallTries(std::string("\0\0\3\0\x40"
                                       "a\x1b[2Jb",
                                       11))
                ->reason,
            "a [2Jb");
  EXPECT_EQ(parseCallTries(std::string("\0\0\5\0", 4))->bad, 5);
  EXPECT_FALSE(parseCallTries(std::string("\0\0\5", 3)));

  EXPECT_EQ(processIdIn("6769\n"), 6769);
  EXPECT_EQ(processIdIn(" 42"), 42);
  for (const char* none : {"", "\n6769", "abc", "0", "-5", "99999999999"})
    EXPECT_EQ(processIdIn(none), 0) << none;
}

TEST_F(OutboundFixture, TheMailersStateOfANode) {
  OutboundLocation location = outboundDirFor({2, 450, 16, 0, ftn::FORM_3D});
  EXPECT_EQ(mailerStateOf(location).holdUntil, 0);
  put("out/01C20010.HLD", "1797477533");
  put("out/01c20010.try", std::string("\0\0\4\0\x07"
                                      "refused",
                                      12));
  put("out/01c20010.csy", std::to_string(getpid()) + "\n");
  put("out/01c20010.bsy", std::to_string(endedProcessId()) + "\n");
  MailerState state = mailerStateOf(location);
  EXPECT_EQ(state.holdUntil, 1797477533);
  ASSERT_TRUE(state.tries);
  EXPECT_EQ(state.tries->bad, 4);
  EXPECT_EQ(state.tries->reason, "refused");
  ASSERT_EQ(state.flags.size(), 2u);
  for (const auto& flag : state.flags) EXPECT_EQ(flag.stale, flag.path.ends_with(".bsy")) << flag.path;

  // The stale one goes, once asked for, with a log line; the running one never.
  for (const auto& flag : state.flags)
    EXPECT_EQ(removeStaleFlag({2, 450, 16, 0, ftn::FORM_3D}, flag), flag.stale);
  EXPECT_EQ(names(), (std::vector<std::string>{"01C20010.HLD", "01c20010.csy", "01c20010.try"}));
  EXPECT_NE(logText().find("TALMIR  Removed the stale busy flag of 2:450/16: 01c20010.bsy (process "),
            std::string::npos)
      << logText();

  // A flag whose id runs again, but in a process that started after the flag was written, is stale.
  put("out/01c20010.bsy", std::to_string(getpid()) + "\n");
  setModified(out + "01c20010.bsy", time(nullptr) - 3600 * 24 * 365 * 20);
  state = mailerStateOf(location);
  ASSERT_EQ(state.flags.size(), 2u);
  EXPECT_TRUE(state.flags[0].stale || state.flags[1].stale);
  // A flag replaced meanwhile by a new one of the same name is not taken for the one judged.
  for (const auto& flag : state.flags) {
    if (!flag.stale) continue;
    std::filesystem::remove(flag.path);
    put("out/01c20010.bsy", std::to_string(endedProcessId()) + "\n");
    setModified(flag.path, time(nullptr) - 60);
    EXPECT_FALSE(removeStaleFlag({2, 450, 16, 0, ftn::FORM_3D}, flag));
  }
  EXPECT_TRUE(exists("out/01c20010.bsy"));
}

struct MailerSignalTest : OutboundFixture {
  std::string pidFile;
  void SetUp() override {
    OutboundFixture::SetUp();
    pidFile = tmp.path + "binkd.pid";
    config::settings.mailerPidFile = pidFile;
  }
  int logged(const std::string& text) {
    std::string log = logText();
    int n = 0;
    for (size_t pos = log.find(text); pos != std::string::npos; pos = log.find(text, pos + 1)) ++n;
    return n;
  }
};

TEST_F(MailerSignalTest, TheProcessOfThePidFileGetsAHangup) {
  HangupCounter mailer(tmp.path + "hups");
  put("binkd.pid", std::to_string(mailer.pid) + "\n");
  EXPECT_TRUE(signalMailer());
  EXPECT_TRUE(waitUntil([&] { return mailer.count() == 1; }, 5));
  announceOutboundChange();
  EXPECT_TRUE(waitUntil([&] { return mailer.count() == 2; }, 5));
  EXPECT_EQ(logged("Mailer"), 0);

  // Nothing configured: nothing sent, nothing logged.
  config::settings.mailerPidFile.clear();
  EXPECT_FALSE(signalMailer());
  EXPECT_EQ(mailer.count(), 2);
}

TEST_F(MailerSignalTest, ABadPidFileIsLoggedOnceAndIgnored) {
  HangupCounter mailer(tmp.path + "hups");
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string logText;
  };
  long ended = endedProcessId();
  std::vector<Case> cases = {
      {"missing", [] {}, "Mailer pid file " + pidFile + " cannot be read"},
      {"no id", [&] { put("binkd.pid", "binkd\n"); }, "Mailer pid file " + pidFile + " holds no process id"},
      {"init", [&] { put("binkd.pid", "1\n"); }, "Mailer pid file " + pidFile + " holds no process id"},
      {"ended", [&] { put("binkd.pid", std::to_string(ended) + "\n"); },
       "names process " + std::to_string(ended) + ", which no longer runs"},
      // The id runs, but its process started after the file was written: not the mailer.
      {"reused",
       [&] {
         put("binkd.pid", std::to_string(mailer.pid) + "\n");
         setModified(pidFile, time(nullptr) - 3600);
       },
       "names process " + std::to_string(mailer.pid) + ", which no longer runs"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(pidFile);
    c.make();
    EXPECT_FALSE(signalMailer()) << c.name;
    EXPECT_FALSE(signalMailer()) << c.name;
    EXPECT_EQ(logged(c.logText + ": the mailer was not told to rescan"), 1) << c.name << "\n" << logText();
  }
  EXPECT_EQ(mailer.count(), 0);
  // Once a signal gets through, the next problem is logged again.
  put("binkd.pid", std::to_string(mailer.pid) + "\n");
  EXPECT_TRUE(signalMailer());
  std::filesystem::remove(pidFile);
  EXPECT_FALSE(signalMailer());
  EXPECT_EQ(logged(" cannot be read: the mailer was not told to rescan"), 2);
}

}  // namespace talmir::outbound_test
