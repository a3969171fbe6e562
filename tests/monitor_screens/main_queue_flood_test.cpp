// Many threads post to the main queue while a key's dialog is open on the
// drawing thread: the dialog's passes apply every item, in each thread's
// order, on the drawing thread alone, and what was kept for the covered main
// screen shows when the key ends. Built with ThreadSanitizer too.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/log.h"
#include "monitor/monitor_fixture.h"
#include "monitor/pipe_line.h"
#include "monitor_screens/pipe_view.h"
#include "support/test_support.h"
#include "terminal/drawing_thread.h"
#include "ui/headless_ui.h"
#include "ui/main_queue.h"
#include "ui/main_screen.h"
#include "ui/message_box.h"

using namespace talmir;
namespace tt = talmir::testing;
namespace headless = platform::headless;

namespace {

constexpr int TOP = 14;
constexpr int BOTTOM = 22;

struct Applied {
  int poster;
  size_t sequence;
};

// Written by the applying thread only; read once the dialog has returned.
std::vector<Applied> applied;
bool appliedOffTheDrawingThread = false;

void record(const ui::Posted& item) {
  if (!platform::onDrawingThread()) appliedOffTheDrawingThread = true;
  applied.push_back({item.colour, item.line});
}

struct MainQueueFlood : tt::HeadlessUi {
  tt::MonitorLines fixture;

  void SetUp() override {
    tt::HeadlessUi::SetUp();
    core::appState.batchMode = false;
    fixture.install(tt::twoPipes());
    core::setOverviewSink(ui::postOverviewLine);
    monitor::setPipeArea(TOP, BOTTOM);
    monitor::clearPipeView();
    applied.clear();
    appliedOffTheDrawingThread = false;
  }
  void TearDown() override {
    core::setOverviewSink({});
    fixture.remove();
    tt::HeadlessUi::TearDown();
  }
  std::string trimmed(int row) {
    std::string text = headless::screenText(row, 1, 78);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace

TEST_F(MainQueueFlood, PostsOfManyThreadsWhileADialogIsOpenAreAppliedWholeInOrderOnTheDrawingThread) {
  constexpr int POSTERS = 4;
  constexpr size_t EACH = 2000;
  constexpr int LINES = 300;
  ui::setMainScreenCovered(true);  // as while a key runs its dialog
  auto running =
      tt::startUi([] { return ui::messageBox("Information", "Posts arrive", 40, 0, ui::MSG_NOTICE); });
  std::vector<std::thread> threads;
  for (int p = 0; p < POSTERS; ++p)
    threads.emplace_back([p] {
      for (size_t i = 0; i < EACH; ++i) ui::post(ui::Posted{record, "", static_cast<uint8_t>(p), i});
    });
  // A mailer line's reader and another thread's log, through their own paths.
  threads.emplace_back([] {
    for (int i = 1; i <= LINES; ++i) monitor::handlePipeLine("status " + std::to_string(i) + "\n", 0);
  });
  threads.emplace_back([] {
    for (int i = 1; i <= LINES; ++i) core::writeLog("+logged " + std::to_string(i));
  });
  for (auto& thread : threads) thread.join();
  // The open dialog drains the queue: nothing waits for it to close.
  EXPECT_TRUE(tt::waitUntil([] { return ui::postedWaiting() == 0; }));
  EXPECT_EQ(tt::finish(running, {tt::keys::Enter}), 0);

  EXPECT_FALSE(appliedOffTheDrawingThread);
  ASSERT_EQ(applied.size(), POSTERS * EACH);
  std::vector<size_t> next(POSTERS, 0);
  for (const Applied& a : applied) ASSERT_EQ(a.sequence, next[a.poster]++) << "poster " << a.poster;

  // Nothing was drawn on the covered screen, and nothing was lost: the key's
  // end shows the last lines of both.
  EXPECT_EQ(trimmed(BOTTOM), "");
  ui::uncoverMainScreen();
  monitor::catchUpPipeView();
  EXPECT_EQ(trimmed(BOTTOM), "status " + std::to_string(LINES));
  EXPECT_EQ(trimmed(BOTTOM - 1), "status " + std::to_string(LINES - 1));
  EXPECT_NE(headless::screenText(5, 1, 48).find(":logged " + std::to_string(LINES)), std::string::npos);
  EXPECT_NE(headless::screenText(4, 1, 48).find(":logged " + std::to_string(LINES - 1)), std::string::npos);
}
