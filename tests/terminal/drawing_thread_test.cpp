// One thread draws: once a thread claims the console, a draw from any other
// thread stops the program at once in debug builds, naming the call.
#include "terminal/drawing_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "terminal/console.h"

using namespace talmir;

namespace {

void startHeadless() {
  std::string error;
  platform::ConsoleOptions options;
  options.backend = platform::ConsoleBackend::Headless;
  ASSERT_TRUE(platform::initConsole(options, error)) << error;
}

}  // namespace

TEST(DrawingThreadDeathTest, ADrawFromAnotherThreadAbortsNamingTheCall) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        startHeadless();
        platform::claimDrawing();
        platform::writeCharStrAtt(0, 0, "main", 0x07);
        std::thread([] { platform::scrollUp(0, 0, 5, 10, 1, platform::Cell{}); }).join();
      },
      "scrollUp called off the drawing thread");
#endif
}

TEST(DrawingThread, ANewConsoleEndsTheClaimAndALoanGoesBackToTheLender) {
  startHeadless();
  platform::claimDrawing();
  startHeadless();  // a new console: nobody claims it yet, every thread may draw
  std::thread([] {
    EXPECT_TRUE(platform::onDrawingThread());
    platform::writeCharStrAtt(0, 0, "x", 0x07);
  }).join();
  platform::claimDrawing();
  std::thread([] {
    EXPECT_FALSE(platform::onDrawingThread());
    {
      platform::DrawingLoan loan;
      EXPECT_TRUE(platform::onDrawingThread());
      platform::writeCharStrAtt(1, 0, "lent", 0x07);
    }
    EXPECT_FALSE(platform::onDrawingThread());
  }).join();
  EXPECT_TRUE(platform::onDrawingThread());
  EXPECT_EQ(platform::headless::screenText(1, 0, 4), "lent");
  platform::restoreScreen();
}
