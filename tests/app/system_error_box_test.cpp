// A change the system refuses says so on the screen with the path and the
// system's reason, in a box that holds the whole text.
#include <gtest/gtest.h>

#include <string>

#include "main_loop_fixture.h"

using namespace talmir;
using namespace talmir::testing::keys;
namespace tt = talmir::testing;

namespace {

struct SystemErrorBoxTest : tt::MainLoopFixture {};

TEST_F(SystemErrorBoxTest, AChangeTheSystemRefusesShowsThePathAndTheReason) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + ".talmir", "a file where the work directory goes");  // refused to root too
  showScreen();
  auto running = startKey(0x0D);
  tt::press({charKey('c')});
  ASSERT_TRUE(screenHas("Change all mail for this node to Crash ?"));
  tt::press({Enter});
  // The text as the box's rows hold it, broken where it did not fit.
  std::string box;
  for (const auto& line : platform::headless::screenLines()) {
    const size_t left = line.find("│"), right = line.rfind("│");
    if (left != std::string::npos && right > left) box += line.substr(left + 3, right - left - 3);
  }
  std::erase(box, ' ');
  std::string wanted = "Cannot make the busy flag " + out + "01c20001.bsy: Not a directory";
  std::erase(wanted, ' ');
  EXPECT_NE(box.find(wanted), std::string::npos) << box;
  tt::finish(running, {Enter});
  EXPECT_TRUE(tt::fileExists(out + "01c20001.out"));
}

}  // namespace
