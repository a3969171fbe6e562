#include "app/main_loop.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/held_list.h"
#include "app/instance_lock.h"
#include "app/main_keys.h"
#include "app/main_screen.h"
#include "app/monitor_wiring.h"
#include "app/outbound_watcher.h"
#include "app/triggers.h"
#include "commands/executor.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "core/text.h"
#include "monitor_screens/activity_window.h"
#include "monitor_screens/pipe_view.h"
#include "outbound/mailer_signal.h"
#include "outbound/node_entry.h"
#include "outbound/rescan_flag.h"
#include "outbound/scanner.h"
#include "platform/files.h"
#include "scheduler/schedule_queue.h"
#include "scheduler/schedule_runner.h"
#include "scheduler/scheduler_thread.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/edit_line.h"
#include "ui/input_dialog.h"
#include "ui/input_thread.h"
#include "ui/main_queue.h"
#include "ui/main_screen.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "views/outbound_window.h"

namespace talmir::app {

MainLoopState mainLoop;

namespace {

constexpr int ACTIVITY_REFRESH_MS = 1000;

const views::ScreenLayout& layout() { return views::outboundView.layout; }

void drawCurrentRow(int role) {
  if (outbound::nodes.empty() || ui::mainScreenHidden()) return;
  views::drawNodeRow(static_cast<size_t>(mainLoop.cursor.index), layout().listTop + mainLoop.cursor.offset,
                     ui::mainColour(role));
}

// Asks for the lock password; true when the keyboard is free again.
bool unlockKeyboard() {
  std::string typed;
  auto buttons = ui::okCancelButtons();
  int answer = ui::inputDialog("Keyboard unlock", "Password:", typed, LOCK_PASSWORD_MAX, LOCK_PASSWORD_MAX,
                               buttons, ui::FIELD_PASSWORD);
  if (answer == 0) return false;
  if (core::equalsIgnoringCase(typed, mainLoop.lockPassword)) {
    mainLoop.keyboardLocked = false;
    mainLoop.lockPassword.clear();
    return true;
  }
  ui::messageBox("ERROR", "Wrong password, try again", 50, 0, ui::MSG_NOTICE);
  return false;
}

void endBlanking() {
  scheduler::schedulerState.blankRequested = false;
  // Drawn as it is now: what changed meanwhile was not drawn on the blank screen.
  if (mainLoop.blanked) unblankMainScreen();
}

void finishKey() {
  auto& ui = ui::inputHandover;
  ui.pendingKey = 0;
  mainLoop.inKey = false;
  if (mainLoop.listStale) {
    // What schedules and triggers changed under the key's boxes.
    mainLoop.listStale = false;
    outbound::scanOutbound();
    refreshAfterScan();
    views::showLastSchedule(views::outboundView.lastSchedule);
  }
  if (core::appState.outboundChanged[core::ORIGIN_INTERACTIVE]) {
    outbound::announceOutboundChange();
    core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = false;
  } else if (commands::executorState.outboundRedrawDue) {
    commands::executorState.outboundRedrawDue = false;
    refreshAfterScan();
  }
  ui::uncoverMainScreen();
  monitor::catchUpPipeView();
  drawStatusLine();
  scheduler::schedulerState.idleMillis = 0;
}

// A command, trigger or schedule may have taken entries out of the list
// without a rescan yet; no key may act on a place behind its end.
void keepCursorForKey() {
  if (mainLoop.cursor.index < std::max(nodeCount(), 1)) return;
  redrawListInPlace();
}

// While the terminal is too small only Escape is taken: it still asks to end.
void dispatchShownKey(uint32_t code) {
  if (mainLoop.tooSmall && code != platform::CH_ESCAPE) return;
  keepCursorForKey();
  highlightCurrentRow();
  dispatchKey(code);
}

void rescanAndRedraw(const char* logText) {
  outbound::scanOutbound();
  refreshAfterScan();
  core::writeLog(logText);
}

void showBlankClock() {
  auto now = scheduler::currentDateTime();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  ui::writeText(5, 5, text, 0x1E);
}

// The scheduler asks for blanking after its idle time; a key handled since
// (one that ended a long dialog, say) has put that time back.
void blankWhenIdle() {
  auto& sched = scheduler::schedulerState;
  if (!config::settings.screenBlank || !sched.blankRequested) return;
  if (mainLoop.blanked)
    showBlankClock();
  else if (sched.idleMillis < config::settings.screenBlankMs)
    sched.blankRequested = false;
  else
    blankMainScreen();
}

// The firings this process does not run: the other TALMIR runs its own.
void dropFirings() {
  while (auto firing = scheduler::takeFirstFiring(scheduler::scheduleQueues.run))
    core::writeLog("-Schedule " + firing->name + " not run here: another TALMIR runs the schedules");
}

bool newMinute() {
  std::optional<platform::LocalDateTime> now = scheduler::tickDateTime();
  return now && now->minute != mainLoop.lastMinuteSeen;
}

// Under a key's boxes nothing is drawn: the list is read and drawn, and the
// last schedule shown, when the key ends.
void runSchedules(bool underBox = false) {
  if (!newMinute()) return;
  mainLoop.lastMinuteSeen = scheduler::tickDateTime()->minute;
  scheduler::ScheduleRunHooks hooks;
  hooks.logColour = ui::mainColour(2);
  hooks.showLastSchedule = [underBox](const std::string& name) {
    if (underBox)
      views::outboundView.lastSchedule = name;
    else
      views::showLastSchedule(name);
  };
  hooks.afterSchedule = [underBox] {
    if (core::appState.outboundChanged[core::ORIGIN_EVENT]) {
      core::appState.outboundChanged[core::ORIGIN_EVENT] = false;
      outbound::announceOutboundChange();
      commands::executorState.outboundRedrawDue = false;
    } else if (commands::executorState.outboundRedrawDue && !underBox) {
      commands::executorState.outboundRedrawDue = false;
      refreshAfterScan();
    }
  };
  scheduler::runDueSchedules(
      [](const std::string& line, core::CommandOrigin origin) {
        return commands::runCommandLine(line, origin);
      },
      hooks);
}

// The scheduler's clock text, on the drawing thread: placed for the screen as
// it is now, nothing on a hidden screen.
void applyClock(const ui::Posted& item) {
  if (ui::mainScreenHidden()) return;
  auto place = scheduler::clockPlaceFor(ui::screen.rows, ui::screen.cols);
  ui::writeText(place.column, place.row, item.text, ui::mainColour(place.colourRole));
}

// A tick of the scheduler, changes in the outbound: the periodic work that
// follows every wake-up of the loop takes them up.
void wakeMainLoop() { ui::post(ui::Posted{}); }

void startThreads(std::thread& input) {
  auto& handover = ui::inputHandover;
  handover.listTop = layout().listTop;
  handover.listBottom = layout().listBottom;
  input = ui::startInputThread();
  startOutboundWatcher(wakeMainLoop);
  auto& screen = ui::screen;
  scheduler::startScheduler(scheduler::schedulerOptionsFromSettings(
      screen.rows, screen.cols, wakeMainLoop,
      [](const scheduler::ClockPlace&, const std::string& text) { ui::post(ui::Posted{applyClock, text}); }));
}

// What a draw of the list shows: the entries, the cursor, the marked count
// and the place of the list on the screen.
uint64_t shownListDigest() {
  const views::ScreenLayout& l = layout();
  const uint64_t place[] = {uint64_t(uint32_t(mainLoop.cursor.index)),
                            uint64_t(uint32_t(mainLoop.cursor.offset)),
                            uint64_t(uint32_t(mainLoop.markedCount)),
                            uint64_t(uint32_t(l.listTop)),
                            uint64_t(uint32_t(l.listBottom)),
                            ui::screen.cols,
                            ui::screen.rows,
                            platform::resizeCount()};
  return views::listDigest(outbound::nodes, place);
}

}  // namespace

int listPage() { return layout().listBottom - layout().listTop; }
int nodeCount() { return static_cast<int>(outbound::nodes.size()); }
void highlightCurrentRow() { drawCurrentRow(6); }
void unhighlightCurrentRow() { drawCurrentRow(5); }

void redrawNodeList() {
  mainLoop.shownAfterScan.reset();
  if (ui::mainScreenHidden()) return;  // drawn whole when the screen shows again
  views::redrawOutboundWindow(mainLoop.cursor.index, mainLoop.cursor.offset, mainLoop.markedCount);
  highlightCurrentRow();
}

void redrawListInPlace() {
  keepCursorInList(mainLoop.cursor, nodeCount(), listPage());
  redrawNodeList();
}

void refreshAfterScan() {
  keepCursorInList(mainLoop.cursor, nodeCount(), listPage());
  views::readShownDates(mainLoop.cursor.index, mainLoop.cursor.offset);
  const uint64_t shown = shownListDigest();
  if (mainLoop.shownAfterScan == shown) return;
  redrawNodeList();
  if (!ui::mainScreenHidden()) mainLoop.shownAfterScan = shown;
}

bool workUnderBox() {
  auto& sched = scheduler::schedulerState;
  if (!mainLoop.inKey || sched.ticks == mainLoop.ticksSeenInBox) return false;
  mainLoop.ticksSeenInBox = sched.ticks;
  const bool schedulesDue = newMinute() && platform::queryQueue(scheduler::scheduleQueues.run) > 0;
  if (!schedulesDue && !triggerDue()) return false;
  if (!runsSchedulesAndTriggers()) return false;  // the other TALMIR's; dropped after the key
  runBesideHeldList([] {
    runTriggers();
    if (core::appState.outboundChanged[core::ORIGIN_EVENT].exchange(false)) outbound::announceOutboundChange();
    runSchedules(true);
  });
  commands::executorState.outboundRedrawDue = false;
  mainLoop.listStale = true;
  return true;
}

void handleKey(uint32_t code) {
  mainLoop.inKey = true;
  ui::setMainScreenCovered(true);
  scheduler::schedulerState.idleMillis = 0;
  if (code == ui::RESIZE_CODE) {
    layOutMainScreen();  // a blanked screen stays blank, a locked keyboard locked
  } else if (mainLoop.keyboardLocked) {
    // The unlock dialog shows over a blank screen; the list only after the
    // right password, and the key that unlocked does nothing more.
    if (unlockKeyboard()) endBlanking();
  } else {
    endBlanking();
    dispatchShownKey(code);
  }
  // The terminal changed its size while the key ran: what was open closed.
  if (platform::resizeCount() != ui::inputHandover.screenSize) layOutMainScreen();
  finishKey();
}

void periodicWork() {
  auto& sched = scheduler::schedulerState;
  if (sched.rescanTimerDue.exchange(false)) rescanAndRedraw("~Forced rescan (timer)");
  blankWhenIdle();
  outbound::RescanFlagStatus status;
  if (outbound::rescanFlagChanged(status) == 1) {
    core::writeLog("~Forced rescan (flag)");
    outbound::scanOutbound();
    outbound::rememberRescanFlagTime(status);
    refreshAfterScan();
  }
  followOutboundChanges();
  // Another TALMIR on this outbound may run them: a Heartbeat runs once.
  const bool runsThem = runsSchedulesAndTriggers();
  if (runsThem) runTriggers();
  if (core::appState.outboundChanged[core::ORIGIN_EVENT].exchange(false)) outbound::announceOutboundChange();
  monitor::drawActivityWindow();
  if (runsThem)
    runSchedules();
  else
    dropFirings();
}

void runMainLoop() {
  mainLoop.terminate = false;
  highlightCurrentRow();
  std::thread input;
  // The window opens before the readers start, so that their first lines
  // find the pipe view in its place.
  if (config::settings.monitor) {
    config::settings.monitor = false;
    handleKey(0x01);  // the activity window opens as by Ctrl-A
  }
  startMonitor();
  (void)runsSchedulesAndTriggers();  // says at once when another TALMIR runs them
  startThreads(input);
  core::shutdownSteps.stopInputThread = [&input] { ui::stopInputThread(input); };
  if (platform::mouseHandle()) {
    platform::setMouseEventMask(platform::MOUSE_MASK_BUTTONS);
    platform::showMousePointer();
  }
  auto& handover = ui::inputHandover;
  while (!mainLoop.terminate) {
    // An open activity window shows running times: it is refreshed every second.
    platform::waitEventSem(handover.wakeUp,
                           monitor::activityWindowOpen() ? ACTIVITY_REFRESH_MS : platform::WAIT_FOREVER);
    platform::resetEventSem(handover.wakeUp);
    // What other threads posted, before the key: the key acts on the screen as it is.
    ui::drainPosted();
    uint32_t code = handover.pendingKey.exchange(0);
    if (code != 0) handleKey(code);
    periodicWork();
    // Only a wake-up that took a key releases the input thread: a tick's
    // wake-up would otherwise free it for a key handed over meanwhile, and it
    // would read the keyboard while that key's menus do.
    if (code != 0) platform::postEventSem(handover.keyDone);
  }
  core::shutdownSteps.stopInputThread = nullptr;
  stopOutboundWatcher();
  ui::stopInputThread(input);
  scheduler::stopScheduler();
  releaseInstanceLock();
}

}  // namespace talmir::app
