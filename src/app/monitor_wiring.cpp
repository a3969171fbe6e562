#include "app/monitor_wiring.h"

#include "app/binkd_wiring.h"
#include "app/main_loop.h"
#include "config/settings.h"
#include "core/shutdown.h"
#include "history/history_writer.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_hooks.h"
#include "monitor/pipe_reader.h"
#include "monitor_screens/activity_window.h"
#include "monitor_screens/pipe_view.h"
#include "ui/main_queue.h"
#include "ui/window.h"
#include "views/outbound_window.h"

namespace talmir::app {

namespace {

void refreshActivityWindow(const ui::Posted&) { monitor::drawActivityWindow(); }

}  // namespace

void startMonitor() {
  auto& hooks = monitor::monitorHooks;
  // The window shows the new state at once, not only at the next tick.
  hooks.lineChanged = [] { ui::postOrApply(ui::Posted{refreshActivityWindow}); };
  hooks.sessionEnded = [](const monitor::LineEntry& line, const history::SessionRecord& record) {
    history::appendHistoryRecord(record, static_cast<uint16_t>(line.lineNumber));
  };
  if (startBinkdFollower()) return;
  if (!config::settings.snoop || monitor::lines.empty()) return;
  monitor::startPipeReaders();
  core::shutdownSteps.stopPipeReaders = [] {
    monitor::stopPipeReaders();
    history::finishHistoryWrites();  // sessions kept while the file was held
  };
}

void toggleActivityWindow() {
  auto& l = views::outboundView.layout;
  const int bottom = ui::screen.rows - 3;
  if (monitor::activityWindowOpen()) {
    monitor::closeActivityWindow();
    l.pipeBottom = bottom;
    views::publishPipeArea();
    // On a short screen the window reached into the list, and what it gave
    // back is the list as it was when it opened.
    if (monitor::activityWindowTop(ui::screen.rows, monitor::lines.size()) <= l.listBottom) {
      views::drawPipeSeparator(l.listBottom, monitor::shownLine());
      redrawNodeList();
    }
    return;
  }
  if (monitor::lines.empty() || !monitor::openActivityWindow()) return;
  l.pipeBottom = monitor::activityWindowTop(ui::screen.rows, monitor::lines.size()) - 1;
  views::publishPipeArea();
}

}  // namespace talmir::app
