// The main loop's keys and periodic work on the headless screen, against a
// real outbound in a temporary directory.
#include "app/main_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/instance_lock.h"
#include "app/interactive.h"
#include "app/menu_rows.h"
#include "app/triggers.h"
#include "commands/command_hooks.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "ftn/address.h"
#include "main_loop_fixture.h"
#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "platform/files.h"
#include "scheduler/event_file.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_queue.h"
#include "scheduler/scheduler_thread.h"
#include "support/hangup_counter.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"
#include "ui/input_thread.h"
#include "ui/main_queue.h"
#include "views/outbound_window.h"

using namespace talmir;
using namespace talmir::testing::keys;
using talmir::testing::TempDir;
namespace tt = talmir::testing;
namespace headless = platform::headless;

using MainLoopTest = tt::MainLoopFixture;

TEST_F(MainLoopTest, MarkedKillSkipsTheBusyNode) {
  tt::writeFile(out + "01c20001.cut", tt::packet());
  tt::writeFile(out + "01c20002.hut", tt::packet());
  tt::writeFile(out + "01c20003.out", tt::packet());
  tt::writeFile(out + "01c20003.bsy", "1");
  showScreen();
  for (int i = 0; i < 3; ++i) {
    app::handleKey(0x20);
    app::handleKey(0x50);
  }
  EXPECT_EQ(app::mainLoop.markedCount, 3);
  EXPECT_EQ(tt::bytesAt(8, 1, 1), "\x04");
  auto running = startKey(0x0D);
  tt::press({charKey('a')});
  EXPECT_TRUE(screenHas("Kill ALL mail for marked Nodes ?"));
  tt::finish(running, {Enter});
  EXPECT_EQ(app::mainLoop.markedCount, 0);
  EXPECT_FALSE(tt::fileExists(out + "01c20001.cut"));
  EXPECT_FALSE(tt::fileExists(out + "01c20002.hut"));
  EXPECT_TRUE(tt::fileExists(out + "01c20003.out"));
  for (const auto& node : outbound::nodes) EXPECT_EQ(node.marked, 0);
  EXPECT_EQ(headless::screenText(24, 32, 3), "000");
  // What the menu did is in the log as batch changes are, node by node (in directory order).
  auto texts = logTexts();
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"+ Killed 2:450/1 all mail: 1 file",
                                             "+ Killed 2:450/2 all mail: 1 file",
                                             "+ Skipped 2:450/3: Node is busy."}));
}

// With ifcico, which never sends direct or immediate mail, the change to
// them asks that question instead; No leaves the mail as it was.
TEST_F(MainLoopTest, ChangeToAFlavourIfcicoNeverSendsAsksFirst) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  config::settings.mailer = config::Mailer::IFCICO;
  showScreen();
  struct Case {
    char key;
    const char* question;
    const char* moved;
  };
  for (Case c : {Case{'d', "ifcico never sends Direct mail, change anyway ?", "01c20001.dut"},
                 Case{'i', "ifcico never sends Immediate mail, change anyway ?", "01c20001.iut"}}) {
    auto no = startKey(0x0D);
    tt::press({charKey(c.key)});
    EXPECT_TRUE(screenHas(c.question)) << c.question;
    tt::finish(no, {Esc});
    EXPECT_TRUE(tt::fileExists(out + "01c20001.out"));
  }
  auto yes = startKey(0x0D);
  tt::press({charKey('d')});
  tt::finish(yes, {Enter});
  EXPECT_TRUE(tt::fileExists(out + "01c20001.dut"));
  // A flavour ifcico sends asks as always.
  auto crash = startKey(0x0D);
  tt::press({charKey('c')});
  EXPECT_TRUE(screenHas("Change all mail for this node to Crash ?"));
  tt::finish(crash, {Esc});
}

TEST_F(MainLoopTest, ChangeOnMarkedNodesAndMarksClearedOnNo) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + "01c20002.out", tt::packet());
  tt::writeFile(out + "01c20002.bsy", "1");
  showScreen();
  app::handleKey(0x20);
  app::handleKey(0x50);
  app::handleKey(0x20);
  auto no = startKey(0x0D);
  tt::press({charKey('c')});
  EXPECT_TRUE(screenHas("Change all mail for marked Nodes to Crash ?"));
  tt::finish(no, {Esc});
  EXPECT_EQ(app::mainLoop.markedCount, 0);
  EXPECT_TRUE(tt::fileExists(out + "01c20001.out"));

  app::handleKey(0x20);
  app::handleKey(0x48);
  app::handleKey(0x20);
  auto yes = startKey(0x0D);
  tt::press({charKey('c')});
  tt::finish(yes, {Enter});
  EXPECT_TRUE(tt::fileExists(out + "01c20001.cut"));
  EXPECT_TRUE(tt::fileExists(out + "01c20002.out"));  // busy: skipped silently
  EXPECT_TRUE(core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] ==
              false);  // acted on at the key's end
}

// A target readdressNode refuses is named at once, before the question, and
// nothing moves.
TEST_F(MainLoopTest, ReaddressToAnotherZoneOrTheSameNodeSaysWhyFirst) {
  tt::writeFile(out + "01c20001.cut", tt::packet());
  showScreen();
  const std::pair<const char*, std::string> cases[] = {
      {"1:1/1", core::resultMessage(core::RC_ZONE_MUST_MATCH)},
      {"2:450/1", core::resultMessage(core::RC_IDENTICAL_ADDRESSES)},
  };
  for (const auto& [typed, says] : cases) {
    auto running = startKey(0x0D);
    tt::press({charKey('r')});
    tt::typeText(typed);
    tt::press({Enter});
    if (screenHas("use anyway ?")) tt::press({Enter});
    EXPECT_TRUE(screenHas(says)) << typed;
    if (screenHas("Really rename")) {
      ADD_FAILURE() << typed << ": asked before saying why not";
      tt::finish(running, {Esc, Enter});
      continue;
    }
    tt::finish(running, {Enter});
    EXPECT_TRUE(tt::fileExists(out + "01c20001.cut")) << typed;
  }
}

TEST_F(MainLoopTest, SingleBusyNodeKillSaysSo) {
  tt::writeFile(out + "01c20003.out", tt::packet());
  tt::writeFile(out + "01c20003.bsy", "1");
  showScreen();
  auto running = startKey(0x0D);
  tt::press({charKey('a'), Enter});
  EXPECT_TRUE(screenHas("Node is busy."));
  tt::finish(running, {Enter});
  EXPECT_TRUE(tt::fileExists(out + "01c20003.out"));
}

TEST_F(MainLoopTest, EmptyListKeysDoNothing) {
  showScreen();
  for (uint32_t code : {0x20u, 0x0Du, 0x50u, 0x51u, 0x4Fu}) app::handleKey(code);
  EXPECT_EQ(app::mainLoop.markedCount, 0);
  EXPECT_TRUE(screenHas("Outbound directories are empty"));
}

TEST_F(MainLoopTest, WindowKeysStopAtTheirLimits) {
  config::settings.snoop = true;
  showScreen();
  auto& layout = views::outboundView.layout;
  for (int i = 0; i < 30; ++i) app::handleKey('+');
  EXPECT_EQ(layout.listBottom, layout.pipeBottom - 1);
  EXPECT_EQ(layout.pipeTop, layout.listBottom + 1);
  for (int i = 0; i < 30; ++i) app::handleKey('-');
  EXPECT_EQ(layout.listBottom, 10);
  EXPECT_EQ(layout.pipeTop, 11);
  EXPECT_EQ(tt::charAt(10, 0), 0xCC);  // the separator moved with it
}

// Ctrl-L draws the terminal again, Ctrl-C asks to end as Esc does, and a
// right click makes its row current before the context menu opens.
TEST_F(MainLoopTest, ControlKeysAndRightClick) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + "01c20002.out", tt::packet());
  showScreen();
  const int repaints = platform::headless::repaintCount();
  app::handleKey(ui::keyCode(platform::charKey(0x0C)));
  EXPECT_EQ(platform::headless::repaintCount(), repaints + 1);

  auto running = startKey(ui::keyCode(platform::charKey(0x03)));
  EXPECT_TRUE(screenHas("Terminate TALMIR ?"));
  tt::finish(running, {Esc});
  EXPECT_FALSE(app::mainLoop.terminate);

  ui::inputHandover.clickRow = views::outboundView.layout.listTop + 1;
  running = startKey(ui::RIGHT_CLICK_CODE);
  EXPECT_EQ(app::mainLoop.cursor.index, 1);
  EXPECT_TRUE(screenHas("Change Mail to Crash"));
  tt::finish(running, {Esc});
}

// Letters typed on the list run nothing; Alt-D marks, F10 opens the menu;
// a digit opens "Go to" and Enter there moves the bar to the address.
TEST_F(MainLoopTest, TypedLettersRunNothingDigitsGoToAnAddress) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + "01c20002.out", tt::packet());
  tt::writeFile(out + "01c20003.out", tt::packet());
  showScreen();
  app::handleKey(0x20);  // Alt-D's scan code is the space's code
  EXPECT_EQ(app::mainLoop.markedCount, 1);
  for (char ch : std::string("DSHMP#")) app::handleKey(ui::keyCode(platform::charKey(ch)));
  EXPECT_FALSE(screenHas("Create Poll for node"));
  EXPECT_EQ(app::mainLoop.cursor.index, 0);

  auto running = startKey(ui::keyCode(platform::charKey('2')));
  EXPECT_TRUE(screenHas("Go to"));
  platform::headless::injectText(":450/3\r");
  running.get();
  auto indexOf = [](const char* address) {
    for (size_t i = 0; i < outbound::nodes.size(); ++i)
      if (ftn::formatAddress(outbound::addressOf(outbound::nodes[i])) == address) return int(i);
    return -1;
  };
  const int third = indexOf("2:450/3");
  EXPECT_EQ(app::mainLoop.cursor.index, third);
  EXPECT_FALSE(screenHas("Go to"));

  running = startKey(ui::keyCode(platform::charKey('2')));  // the next row that starts so, round the end
  platform::headless::injectText(":450/\r");
  running.get();
  EXPECT_EQ(app::mainLoop.cursor.index, (third + 1) % 3);

  running = startKey(ui::keyCode(platform::charKey('/')));
  platform::headless::injectText("7");
  tt::finish(running, {Esc});
  EXPECT_EQ(app::mainLoop.cursor.index, (third + 1) % 3);
}

TEST_F(MainLoopTest, KeyboardLockIgnoresCase) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  showScreen();
  auto lock = startKey(0x44);
  tt::press({charKey('k')});
  tt::typeText("Secret");
  tt::finish(lock, {Enter, Enter});
  ASSERT_TRUE(app::mainLoop.keyboardLocked);

  auto wrong = startKey(0x20);
  EXPECT_TRUE(screenHas("Keyboard unlock"));
  tt::typeText("nope");
  tt::press({Enter, Enter});
  EXPECT_TRUE(screenHas("Wrong password, try again"));
  tt::finish(wrong, {Enter});
  EXPECT_TRUE(app::mainLoop.keyboardLocked);
  EXPECT_EQ(app::mainLoop.markedCount, 0);  // the key is lost

  auto right = startKey(0x20);
  tt::typeText("sECRET");
  tt::finish(right, {Enter, Enter});
  EXPECT_FALSE(app::mainLoop.keyboardLocked);
  EXPECT_EQ(app::mainLoop.markedCount, 0);  // unlocking takes the key
}

TEST_F(MainLoopTest, BlankingShowsTheClockAndAKeyEndsIt) {
  config::settings.screenBlank = true;
  tt::writeFile(out + "01c20001.out", tt::packet());
  showScreen();
  std::string before = headless::screenLine(8);
  scheduler::schedulerState.idleMillis = config::settings.screenBlankMs;
  scheduler::schedulerState.blankRequested = true;
  app::periodicWork();
  EXPECT_EQ(headless::screenLine(8), std::string(80, ' '));
  EXPECT_EQ(tt::attrAt(8, 10), 0x00);
  app::periodicWork();
  std::string clock = headless::screenText(5, 5, 8);
  EXPECT_EQ(clock[2], ':');
  EXPECT_EQ(clock[5], ':');
  EXPECT_EQ(tt::attrAt(5, 5), 0x1E);
  app::handleKey('x');
  EXPECT_FALSE(scheduler::schedulerState.blankRequested);
  EXPECT_EQ(headless::screenLine(8), before);
}

TEST_F(MainLoopTest, TriggerFiresOnce) {
  showScreen();
  std::string semaphore = tmp.path + "go.sem";
  config::settings.triggers = {{semaphore, "POLL 2:450/9 C"}};
  app::periodicWork();
  EXPECT_TRUE(logTexts().empty());
  tt::writeFile(semaphore, "");
  app::periodicWork();
  app::periodicWork();
  EXPECT_FALSE(tt::fileExists(semaphore));
  auto texts = logTexts();
  int triggered = 0, completed = 0;
  for (const auto& t : texts) {
    triggered += t.rfind("+ Triggering POLL 2:450/9 C", 0) == 0;
    completed += t == "+ Trigger completed";
  }
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(tt::fileExists(out + "01c20009.clo"));
}

// Two interactive TALMIRs on one outbound: the one that came second runs no
// trigger and no schedule while the first holds the outbound, says which
// process does, and takes over once that one has ended.
TEST_F(MainLoopTest, ASecondTalmirOnTheOutboundRunsNothingUntilTheFirstEnds) {
  showScreen();
  app::releaseInstanceLock();
  const std::string lockPath = app::instanceLockPath();
  std::filesystem::create_directories(std::filesystem::path(lockPath).parent_path());
  int first = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);  // the first TALMIR's hold
  ASSERT_GE(first, 0);
  ASSERT_EQ(flock(first, LOCK_EX), 0);
  ASSERT_EQ(write(first, "4242\n", 5), 5);

  std::string semaphore = tmp.path + "go.sem";
  config::settings.triggers = {{semaphore, "POLL 2:450/9 C"}};
  tt::writeFile(semaphore, "");
  scheduler::Schedule heartbeat;
  heartbeat.name = "Heartbeat";
  heartbeat.condition = "* * * * * *";
  heartbeat.commands = {"POLL 2:450/8 C"};
  scheduler::addSchedule(heartbeat);
  scheduler::queueFiring(scheduler::scheduleQueues.run, scheduler::copySchedules()[0]);
  app::periodicWork();
  app::periodicWork();
  EXPECT_TRUE(tt::fileExists(semaphore));
  EXPECT_FALSE(tt::fileExists(out + "01c20009.clo"));
  EXPECT_FALSE(tt::fileExists(out + "01c20008.clo"));
  auto texts = logTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("Another TALMIR runs on this outbound (pid 4242)") != std::string::npos; }),
            1);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "- Schedule Heartbeat not run here: another TALMIR runs the schedules"),
            texts.end());

  close(first);  // the first one ends
  app::periodicWork();
  EXPECT_FALSE(tt::fileExists(semaphore));
  EXPECT_TRUE(tt::fileExists(out + "01c20009.clo"));
  texts = logTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "+ The other TALMIR (pid 4242) has ended: this one runs the schedules and triggers now"),
            texts.end());
  EXPECT_EQ(std::stol(tt::readFile(lockPath)), static_cast<long>(getpid()));
  app::releaseInstanceLock();
  scheduler::purgeScheduleQueues();
  scheduler::clearSchedules();
  config::settings.triggers.clear();
}

// Every change, by a key or a trigger, reaches the mailer at once; a key that
// changed nothing does not disturb it.
TEST_F(MainLoopTest, ChangesAreAnnouncedToTheMailer) {
  tt::HangupCounter mailer(tmp.path + "hups");
  mailer.writePidFile(tmp.path + "binkd.pid");
  config::settings.mailerPidFile = tmp.path + "binkd.pid";
  showScreen();
  app::handleKey(0x08);  // Backspace: rescan, for the mailer too
  EXPECT_TRUE(tt::waitUntil([&] { return mailer.count() == 1; }, 5));
  app::handleKey(0x2B);
  std::string semaphore = tmp.path + "go.sem";
  config::settings.triggers = {{semaphore, "POLL 2:450/9 C"}};
  tt::writeFile(semaphore, "");
  app::periodicWork();
  EXPECT_TRUE(tt::fileExists(out + "01c20009.clo"));
  EXPECT_TRUE(tt::waitUntil([&] { return mailer.count() == 2; }, 5));
  EXPECT_FALSE(core::appState.outboundChanged[core::ORIGIN_EVENT]);
  app::periodicWork();
  EXPECT_EQ(mailer.count(), 2);
}

// Looking at a node's files changes nothing: the mailer is not disturbed.
TEST_F(MainLoopTest, DetailViewClosedWithoutAChangeLeavesTheMailerAlone) {
  tt::HangupCounter mailer(tmp.path + "hups");
  mailer.writePidFile(tmp.path + "binkd.pid");
  config::settings.mailerPidFile = tmp.path + "binkd.pid";
  tt::writeFile(out + "01c20010.cut", tt::packet());
  showScreen();
  auto running = tt::startUi([] {
    app::handleKey(0x53);
    return 0;
  });
  for (int i = 0; i < 6 && running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready; ++i) {
    headless::injectKey(Esc);
    headless::waitUntilInputIdle();
  }
  running.get();
  app::periodicWork();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(mailer.count(), 0);
  EXPECT_TRUE(tt::fileExists(out + "01c20010.cut"));
}

TEST_F(MainLoopTest, ATriggerWhoseFileCannotBeDeletedFiresOnceUntilItIsGone) {
  showScreen();
  std::string semaphore = tmp.path + "stuck.sem";
  config::settings.triggers = {{semaphore, "POLL 2:450/9 C"}};
  std::filesystem::create_directories(semaphore + "/inside");  // no unlink removes this
  auto fired = [&] {
    auto texts = logTexts();
    return std::count_if(texts.begin(), texts.end(),
                         [](const std::string& t) { return t.rfind("+ Triggering", 0) == 0; });
  };
  for (int tick = 0; tick < 5; ++tick) app::periodicWork();
  EXPECT_EQ(fired(), 1);
  auto texts = logTexts();
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [&](const std::string& t) {
                           return t.rfind("+ Trigger file " + semaphore + " cannot be deleted (", 0) == 0;
                         }),
            texts.end());
  // Gone, and back: it fires again.
  std::filesystem::remove_all(semaphore);
  app::periodicWork();
  tt::writeFile(semaphore, "");
  app::periodicWork();
  EXPECT_EQ(fired(), 2);
  EXPECT_FALSE(tt::fileExists(semaphore));
  app::triggerState = {};
}

TEST_F(MainLoopTest, QueuedScheduleRunsOnceAtTheMinuteChange) {
  showScreen();
  {
    std::lock_guard lock(scheduler::schedulerState.dateTimeMutex);
    scheduler::schedulerState.dateTime = platform::localDateTime();  // the thread has ticked
  }
  scheduler::Schedule schedule;
  schedule.name = "Hourly";
  schedule.condition = "* * * * * *";
  schedule.commands = {"POLL 2:450/7 C", "END_XX"};
  uint32_t id = scheduler::addSchedule(schedule);
  auto stored = scheduler::findScheduleById(id);
  ASSERT_TRUE(stored);
  scheduler::queueFiring(scheduler::scheduleQueues.run, *stored);
  app::periodicWork();
  scheduler::queueFiring(scheduler::scheduleQueues.run, *stored);
  app::periodicWork();  // same minute: the queue waits
  auto texts = logTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "+ Starting schedule: Hourly, wait...");
  EXPECT_EQ(texts[1], "+ Polled 2:450/7 C: 01c20007.clo created");
  EXPECT_NE(texts[2].find("01c20007.clo Created"), std::string::npos) << texts[2];
  EXPECT_EQ(texts[3], "+ Schedule Hourly complete");
  EXPECT_TRUE(tt::fileExists(out + "01c20007.clo"));
  EXPECT_EQ(views::outboundView.lastSchedule, "Hourly");
  scheduler::purgeScheduleQueues();
  scheduler::clearSchedules();
}

// A schedule that comes due and a trigger that fires while a box that never
// times out is open ("Terminate TALMIR ?", the help) run at once under it,
// and once only; the list shows their mail when the box has closed.
TEST_F(MainLoopTest, SchedulesAndTriggersRunOnTimeUnderAnOpenBoxAndOnce) {
  showScreen();
  auto& sched = scheduler::schedulerState;
  auto tickAt = [&sched](int minute) {
    auto time = platform::localDateTime();
    time.minute = minute;
    std::lock_guard lock(sched.dateTimeMutex);
    sched.dateTime = time;
    ++sched.ticks;
  };
  scheduler::Schedule night;
  night.name = "Night";
  night.condition = "* * * * * *";
  night.commands = {"POLL 2:450/7 C"};
  const uint32_t id = scheduler::addSchedule(night);
  const std::string semaphore = tmp.path + "go.sem";
  config::settings.triggers = {{semaphore, "POLL 2:450/9 C"}};
  const std::pair<uint32_t, const char*> boxes[] = {{0x1B, "Terminate TALMIR ?"},
                                                    {0x3B, "F1           : gives you this help screen"}};
  int minute = 10;
  for (const auto& [key, shows] : boxes) {
    tickAt(minute++);
    app::periodicWork();
    std::remove((out + "01c20007.clo").c_str());
    std::remove((out + "01c20009.clo").c_str());
    scheduler::purgeScheduleQueues();
    auto box = startKey(key);
    ASSERT_TRUE(screenHas(shows));
    scheduler::queueFiring(scheduler::scheduleQueues.run, *scheduler::findScheduleById(id));
    tt::writeFile(semaphore, "");
    tickAt(minute++);
    EXPECT_TRUE(tt::waitUntil([&] { return tt::fileExists(out + "01c20007.clo") && tt::fileExists(out + "01c20009.clo"); }))
        << shows;
    EXPECT_TRUE(screenHas(shows));
    tt::finish(box, {Esc});
    EXPECT_FALSE(app::mainLoop.terminate);
    EXPECT_TRUE(screenHas("2:450/7 ")) << shows;
    app::periodicWork();
    app::periodicWork();
  }
  int started = 0, triggered = 0;
  for (const auto& t : logTexts()) {
    started += t == "+ Starting schedule: Night, wait...";
    triggered += t == "+ Trigger completed";
  }
  EXPECT_EQ(started, 2);
  EXPECT_EQ(triggered, 2);
  config::settings.triggers.clear();
  app::triggerState = {};
  scheduler::purgeScheduleQueues();
  scheduler::clearSchedules();
}

TEST_F(MainLoopTest, EscAsksBeforeTerminating) {
  showScreen();
  auto no = startKey(0x1B);
  EXPECT_TRUE(screenHas("Terminate TALMIR ?"));
  tt::finish(no, {Esc});
  EXPECT_FALSE(app::mainLoop.terminate);
  auto yes = startKey(0x1B);
  tt::finish(yes, {Enter});
  EXPECT_TRUE(app::mainLoop.terminate);
}

// The event manager's changes live in memory until saved: leaving with
// changes asks first; Cancel leaves without them, OK saves them, and a save
// that is left undone keeps the program running.
TEST_F(MainLoopTest, LeavingWithUnsavedScheduleChangesAsksToSaveThem) {
  showScreen();
  const std::string file = tmp.path + "talmir.evt";
  tt::writeFile(file, "Schedule Hourly 0 * * * * *\n  POLL 2:450/1 C\nEndSchedule\n");
  config::settings.eventFile = file;
  scheduler::readEventFile(file);
  auto unchanged = startKey(0x1B);
  tt::finish(unchanged, {Enter});
  EXPECT_TRUE(app::mainLoop.terminate);

  scheduler::Schedule added;
  added.name = "Nightly";
  added.condition = "2 30 * * * *";
  added.commands = {"POLL 2:450/2 C"};
  scheduler::addSchedule(added);
  struct Case {
    std::vector<platform::Key> keys;  // after "Terminate TALMIR ?" is answered
    bool terminated;
    bool saved;
  };
  const Case cases[] = {
      {{Esc}, true, false},                 // Cancel: leave without saving
      {{Enter, Esc}, false, false},         // the save dialog left: stay
      {{Enter, Enter, Enter}, true, true},  // saved under the event file's name
  };
  for (const auto& c : cases) {
    app::mainLoop.terminate = false;
    auto leave = startKey(0x1B);
    tt::press({Enter});
    EXPECT_TRUE(screenHas("Schedules changed, save them ?"));
    for (size_t i = 0; i + 1 < c.keys.size(); ++i) tt::press({c.keys[i]});
    tt::finish(leave, {c.keys.back()});
    EXPECT_EQ(app::mainLoop.terminate, c.terminated);
    EXPECT_EQ(tt::readFile(file).find("Nightly") != std::string::npos, c.saved);
  }
  // Saved: nothing more to ask.
  app::mainLoop.terminate = false;
  auto again = startKey(0x1B);
  tt::finish(again, {Enter});
  EXPECT_TRUE(app::mainLoop.terminate);
  scheduler::clearSchedules();
  scheduler::forgetSavedSchedules();
  config::settings.eventFile.clear();
}

// Kill Requests and Kill Mail leave the node in the list: they act on the
// current node only, as their questions say, and never walk the marks again.
TEST_F(MainLoopTest, PartialKillsActOnTheCurrentNodeOnly) {
  for (const char* base : {"01c20001", "01c20002"}) {
    tt::writeFile(out + base + ".out", tt::packet());
    tt::writeFile(out + base + ".req", "file.zip\n");
  }
  showScreen();
  app::handleKey(0x20);
  app::handleKey(0x50);
  app::handleKey(0x20);  // both marked, the cursor on the second
  auto requests = startKey(0x0D);
  tt::press({charKey('q')});
  EXPECT_TRUE(screenHas("Kill all filerequests to this node ?"));
  tt::finish(requests, {Enter});
  EXPECT_TRUE(tt::fileExists(out + "01c20001.req"));
  EXPECT_FALSE(tt::fileExists(out + "01c20002.req"));
  EXPECT_TRUE(tt::fileExists(out + "01c20002.out"));

  auto mail = startKey(0x0D);
  tt::press({charKey('m')});
  EXPECT_TRUE(screenHas("Kill only mail for this node ?"));
  tt::finish(mail, {Enter});
  EXPECT_TRUE(tt::fileExists(out + "01c20001.out"));
  EXPECT_FALSE(tt::fileExists(out + "01c20002.out"));
  EXPECT_EQ(app::mainLoop.markedCount, 2);  // the marks wait for an action that uses them
}

// Marks cleared by a No to Kill ALL leave no mark glyph on the screen.
TEST_F(MainLoopTest, KillAnsweredNoClearsTheShownMarks) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  showScreen();
  app::handleKey(0x20);
  EXPECT_EQ(tt::bytesAt(8, 1, 1), "\x04");
  auto running = startKey(0x0D);
  tt::press({charKey('a')});
  tt::finish(running, {Esc});
  EXPECT_EQ(app::mainLoop.markedCount, 0);
  EXPECT_EQ(tt::bytesAt(8, 1, 1), " ");
  EXPECT_TRUE(tt::fileExists(out + "01c20001.out"));
}

// A key may wake the loop while the scheduler thread is in the middle of a
// tick: the loop must not see the new minute before that minute's firings are
// queued, or it looks at an empty queue and then waits a whole minute.
TEST_F(MainLoopTest, LoopNeverSeesANewMinuteBeforeItsFirings) {
  showScreen();
  const int64_t now = 1700000040;  // a minute's start
  {
    std::lock_guard lock(scheduler::schedulerState.dateTimeMutex);
    scheduler::schedulerState.dateTime = platform::localDateTimeFromEpoch(now - 60);
  }
  app::periodicWork();  // the loop has seen the minute before
  scheduler::Schedule schedule;
  schedule.name = "Delayed";
  schedule.condition = "* * * * * *";
  schedule.delayMinutes = 1;  // makes the tick break the time down during the evaluation
  schedule.commands = {"POLL 2:450/8 C"};
  scheduler::addSchedule(schedule);
  scheduler::SchedulerOptions options;
  options.clock.nowSeconds = [now] { return now; };
  options.clock.localTime = [now](int64_t seconds) {
    if (seconds != now) app::periodicWork();  // a key's wake-up at that moment
    return platform::localDateTimeFromEpoch(seconds);
  };
  scheduler::TickState own;
  scheduler::schedulerTick(own, options);
  app::periodicWork();  // the tick's own wake-up
  EXPECT_TRUE(tt::fileExists(out + "01c20008.clo"));
  scheduler::purgeScheduleQueues();
  scheduler::clearSchedules();
  std::lock_guard lock(scheduler::schedulerState.dateTimeMutex);
  scheduler::schedulerState.dateTime.reset();
}

// A waited program that changed the outbound rebuilds the list: the nodes
// still listed keep their marks, and the marked count says how many.
TEST_F(MainLoopTest, ListRebuiltAfterAWaitedProgramKeepsTheMarksOfListedNodes) {
  config::settings.rescanFlagFile = tmp.path + "rescan.flg";
  tt::writeFile(config::settings.rescanFlagFile, "");
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + "01c20002.out", tt::packet());
  showScreen();
  app::handleKey(0x20);
  app::handleKey(0x50);
  app::handleKey(0x20);
  ASSERT_EQ(app::mainLoop.markedCount, 2);
  auto running = startKey(0x44);
  tt::press({charKey('u')});
  tt::typeText("Spawn rm " + out + "01c20001.out");
  tt::finish(running, {Enter, Enter});
  ASSERT_FALSE(tt::fileExists(out + "01c20001.out"));
  ASSERT_EQ(outbound::nodes.size(), 1u);
  EXPECT_EQ(outbound::nodes[0].marked, 1);
  EXPECT_EQ(app::mainLoop.markedCount, 1);
  EXPECT_EQ(headless::screenText(24, 32, 3), "001");
}

// A command that merged entries leaves the cursor behind the shortened list
// until the next rescan; the next key must still act on a listed node.
TEST_F(MainLoopTest, KeyAfterACommandShortenedTheListActsOnAListedNode) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + "01c20002.out", tt::packet());
  showScreen();
  app::handleKey(0x50);
  auto running = startKey(0x44);
  tt::press({charKey('u')});
  tt::typeText("READRESS 2:450/2 2:450/1");
  tt::finish(running, {Enter, Enter});
  ASSERT_EQ(outbound::nodes.size(), 1u);
  app::handleKey(0x20);
  EXPECT_EQ(app::mainLoop.markedCount, 1);
  EXPECT_EQ(outbound::nodes[0].marked, 1);
  EXPECT_EQ(tt::bytesAt(8, 1, 1), "\x04");
}

// A key before the scheduler's first tick must not use up the minute: the
// firings of that tick would otherwise wait for the next minute's and run
// twice in it.
TEST_F(MainLoopTest, KeyBeforeTheFirstTickLeavesTheMinuteToTheTick) {
  {
    std::lock_guard lock(scheduler::schedulerState.dateTimeMutex);
    scheduler::schedulerState.dateTime.reset();
  }
  showScreen();
  app::periodicWork();
  scheduler::Schedule schedule;
  schedule.name = "Early";
  schedule.condition = "* * * * * *";
  schedule.commands = {"POLL 2:450/9 C"};
  scheduler::addSchedule(schedule);
  scheduler::TickState own;
  scheduler::schedulerTick(own, scheduler::SchedulerOptions{});
  app::periodicWork();
  EXPECT_TRUE(tt::fileExists(out + "01c20009.clo"));
  scheduler::purgeScheduleQueues();
  scheduler::clearSchedules();
  std::lock_guard lock(scheduler::schedulerState.dateTimeMutex);
  scheduler::schedulerState.dateTime.reset();
}

// The blanking window gives back the screen it covered; a rescan while the
// screen was blank must still show when a key brings the screen back.
TEST_F(MainLoopTest, ScreenBackFromBlankingShowsTheListAsItIsNow) {
  config::settings.screenBlank = true;
  tt::writeFile(out + "01c20001.out", tt::packet());
  showScreen();
  scheduler::schedulerState.idleMillis = config::settings.screenBlankMs;
  scheduler::schedulerState.blankRequested = true;
  app::periodicWork();
  tt::writeFile(out + "01c20002.out", tt::packet());
  scheduler::schedulerState.rescanTimerDue = true;
  app::periodicWork();
  ASSERT_EQ(outbound::nodes.size(), 2u);
  app::handleKey('x');
  EXPECT_NE(headless::screenLine(9).find("2:450/2"), std::string::npos) << headless::screenLine(9);
}

// The scan reads no dates; a row reads its node's when it is first shown, and
// a rescan that finds the day of a shown file changed draws it.
TEST_F(MainLoopTest, ARowShowsTheDateOfItsFirstFile) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  auto setDay = [this](int day) {
    std::tm t{};
    t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = day, t.tm_hour = 12;
    std::time_t when = std::mktime(&t);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (out + "01c20001.out").c_str(), times, 0), 0);
  };
  setDay(5);
  showScreen();
  EXPECT_TRUE(outbound::nodes[0].fileDate);
  EXPECT_TRUE(screenHas("05.03.2024"));
  setDay(6);
  scheduler::schedulerState.rescanTimerDue = true;
  app::periodicWork();
  EXPECT_TRUE(screenHas("06.03.2024"));
}

// A timer rescan that finds the outbound as it was leaves the screen alone:
// a mark painted over the list stays until the list really changes.
TEST_F(MainLoopTest, ARescanOfAnUnchangedOutboundDrawsNothing) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  showScreen();
  const int row = views::outboundView.layout.listTop + 1;
  auto rescanByTimer = [] {
    scheduler::schedulerState.rescanTimerDue = true;
    app::periodicWork();
  };
  rescanByTimer();  // the first after a draw of another kind draws
  ui::writeText(1, row, "PAINTED", 0x07);
  rescanByTimer();
  EXPECT_NE(headless::screenLine(row).find("PAINTED"), std::string::npos);
  tt::writeFile(out + "01c20002.out", tt::packet());
  rescanByTimer();
  EXPECT_EQ(headless::screenLine(row).find("PAINTED"), std::string::npos);
  EXPECT_TRUE(screenHas("2:450/2"));
  // The bar and the marks are part of what was drawn.
  app::handleKey(platform::SCAN_DOWN);
  rescanByTimer();
  ui::writeText(1, row, "PAINTED", 0x07);
  rescanByTimer();
  EXPECT_NE(headless::screenLine(row).find("PAINTED"), std::string::npos);
  app::handleKey(' ');
  ui::writeText(1, row, "PAINTED", 0x07);
  rescanByTimer();
  EXPECT_EQ(headless::screenLine(row).find("PAINTED"), std::string::npos);
}

TEST_F(MainLoopTest, PollDialogCreatesThePollOfTheChosenFlavour) {
  showScreen();
  auto running = startKey(0x19);
  EXPECT_TRUE(screenHas("POLL:"));
  tt::typeText("2:450/9");
  tt::press({Enter});
  // No nodelist is configured: nothing to ask about, the flavour comes next.
  EXPECT_FALSE(screenHas("Node not found in list, use anyway ?"));
  EXPECT_TRUE(screenHas("Crash"));
  tt::finish(running, {charKey('c')});
  EXPECT_TRUE(tt::fileExists(out + "01c20009.clo"));
  EXPECT_FALSE(screenHas("POLL:"));
}

TEST_F(MainLoopTest, PollDialogAsksAgainForTextThatIsNoAddress) {
  showScreen();
  auto running = startKey(0x19);
  // 70000 does not fit 16 bits: it must not become node 4464 (01c21170).
  tt::typeText("2:450/70000");
  tt::press({Enter});
  EXPECT_TRUE(screenHas("POLL:"));
  EXPECT_FALSE(screenHas("Crash"));
  tt::finish(running, {Esc});
  EXPECT_EQ(tt::listNames(out), std::vector<std::string>{});
}

TEST_F(MainLoopTest, DialCounterMenuClearsTheNoConnectCounter) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + "01c20001.$$0", std::string("\x03\x00", 2));
  showScreen();
  auto clear = startKey(0x0D);
  tt::press({charKey('l')});
  tt::finish(clear, {charKey('n')});
  EXPECT_FALSE(tt::fileExists(out + "01c20001.$$0"));

  auto again = startKey(0x0D);
  tt::press({charKey('l'), charKey('n')});
  EXPECT_TRUE(screenHas("Nothing found to delete"));
  tt::finish(again, {Enter});
}

TEST_F(MainLoopTest, MacroListRunsTheChosenMacro) {
  tt::writeFile(tmp.path + "talmir.cfg", "Macro hubs, Poll the hubs\nPOLL 2:450/8 C\nendmacro\n");
  std::string before = platform::currentDirectory();
  platform::changeDirectory(tmp.path);
  app::menuRows.macros = {"hubs            Poll the hubs"};
  showScreen();
  auto running = startKey(0x32);
  EXPECT_TRUE(screenHas("Available Macros"));
  tt::finish(running, {Enter});
  platform::changeDirectory(before);
  EXPECT_TRUE(tt::fileExists(out + "01c20008.clo"));
  EXPECT_TRUE(screenHas("Starting macro hubs ..."));
  EXPECT_TRUE(screenHas("Macro hubs completed"));
}

// F10, "Clear stale flags": every flag whose process is gone, of a node with
// mail or without, is listed, then removed after one question; a flag of a
// running process stays.
TEST_F(MainLoopTest, ClearStaleFlagsListsThemAndRemovesThemAfterOneQuestion) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  tt::writeFile(out + "01c20011.bsy", std::to_string(child) + "\n");         // 2:450/17, no mail
  tt::writeFile(out + "01c20012.pnt/00000003.csy", std::to_string(child) + "\n");  // 2:450/18.3
  tt::writeFile(out + "01c20013.bsy", std::to_string(getpid()) + "\n");       // in session
  showScreen();
  auto menu = startKey('D');
  tt::press({charKey('f')});
  EXPECT_TRUE(screenHas("Stale busy flags"));
  EXPECT_TRUE(screenHas("2:450/17             01c20011.bsy   process " + std::to_string(child)));
  EXPECT_TRUE(screenHas("2:450/18.3           00000003.csy"));
  EXPECT_FALSE(screenHas("01c20013.bsy"));
  tt::press({Esc});
  EXPECT_TRUE(screenHas("Remove 2 stale busy flags ?"));
  tt::finish(menu, {Enter});
  EXPECT_FALSE(tt::fileExists(out + "01c20011.bsy"));
  EXPECT_FALSE(tt::fileExists(out + "01c20012.pnt/00000003.csy"));
  EXPECT_TRUE(tt::fileExists(out + "01c20013.bsy"));
  auto texts = logTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("Removed the stale busy flag of 2:450/1") != std::string::npos; }),
            2);
  auto none = startKey('D');
  tt::press({charKey('f')});
  EXPECT_TRUE(screenHas("No stale busy flags found"));
  tt::finish(none, {Enter});
}

TEST_F(MainLoopTest, EventManagerFromTheMainMenuOrWhyNot) {
  showScreen();
  auto none = startKey('D');
  tt::press({charKey('m')});
  EXPECT_TRUE(screenHas("No schedules yet"));  // with the ways to a first one
  tt::finish(none, {Esc});

  scheduler::Schedule schedule;
  schedule.name = "Hourly";
  schedule.condition = "0 * * * * *";
  scheduler::addSchedule(schedule);
  auto list = startKey('D');
  tt::press({charKey('m')});
  EXPECT_TRUE(screenHas("Schedules"));
  EXPECT_TRUE(screenHas("Hourly          0 * * * * *"));
  tt::finish(list, {Esc});
  scheduler::clearSchedules();
}

TEST_F(MainLoopTest, ScheduleWhoseProgramFailsSaysSoWhenItCompletes) {
  showScreen();
  {
    std::lock_guard lock(scheduler::schedulerState.dateTimeMutex);
    scheduler::schedulerState.dateTime = platform::localDateTime();
  }
  scheduler::Schedule schedule;
  schedule.name = "Broken";
  schedule.condition = "* * * * * *";
  schedule.commands = {"Spawn " + tmp.path + "no-such-program"};
  auto stored = scheduler::findScheduleById(scheduler::addSchedule(schedule));
  ASSERT_TRUE(stored);
  scheduler::queueFiring(scheduler::scheduleQueues.run, *stored);
  app::periodicWork();
  auto texts = logTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "+ Schedule Broken complete (rc = 127)");
  scheduler::clearSchedules();
}

// A line another thread logs while a key's menu is open is kept, not dropped:
// nothing of it lands on the menu, and the panel shows it once the key ends.
TEST_F(MainLoopTest, ALineLoggedWhileAMenuIsOpenShowsWhenTheKeyEnds) {
  showScreen();
  auto running = startKey(platform::SCAN_F10);
  std::thread([] { core::writeLog("+Logged by another thread"); }).join();
  EXPECT_TRUE(tt::waitUntil([] { return ui::postedWaiting() == 0; }));
  EXPECT_FALSE(screenHas("Logged by another thread"));
  tt::finish(running, {Esc});
  EXPECT_TRUE(screenHas("Logged by another thread"));
}
