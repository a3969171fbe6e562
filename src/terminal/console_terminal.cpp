// The terminal backend: one thread owns ncursesw, shows the grid and fills
// the input queues. Other threads reach it through a wake-up pipe and, for
// start, stop, suspend and resize requests, through a task it runs.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "terminal/console_state.h"
#include "terminal/terminal_draw.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_setup.h"
#include "terminal/terminal_signals.h"

namespace talmir::platform::detail {
namespace {

struct TerminalRecord {
  std::thread thread;
  std::atomic<bool> running{false};
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<bool> wakePending{false};

  std::mutex taskMutex;
  std::condition_variable taskChanged;
  std::function<void()> task;  // run once by the thread, then cleared

  // Owned by the terminal thread.
  SCREEN* screen = nullptr;
  TerminalView view;
  bool suspended = false;
  bool inputGone = false;
  bool hasMouse = false;
  int motionMode = 0;  // xterm mouse mode last sent: 1000, 1002 or 1003
  MouseButtons buttons;
  termios shellModes{};
  uint16_t startRows = 0;
  uint16_t startCols = 0;
  bool sizeChanged = false;
};

// Never destroyed: a joinable thread must not meet a static destructor.
TerminalRecord& terminal() {
  static TerminalRecord* record = new TerminalRecord;
  return *record;
}

// Bracketed paste: terminals that offer it mark pasted text, so that a paste
// is told from typing; others ignore the request.
constexpr const char PASTE_MODE_ON[] = "\033[?2004h";
constexpr const char PASTE_MODE_OFF[] = "\033[?2004l";

void writeTty(const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

bool terminalSize(uint16_t& rows, uint16_t& cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// Button presses always; drags or all movement when the event mask asks.
void updateMotionMode(TerminalRecord& t) {
  if (!t.hasMouse) return;
  uint16_t mask = mouseEventMask();
  int wanted = (mask & MOUSE_MOVE) ? 1003 : (mask & 0x2A) ? 1002 : 1000;
  if (wanted == t.motionMode) return;
  writeTty("\033[?" + std::to_string(wanted) + "h");
  t.motionMode = wanted;
}

void enableMouse(TerminalRecord& t) {
  mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED | BUTTON2_RELEASED | BUTTON3_PRESSED |
                   BUTTON3_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED | REPORT_MOUSE_POSITION;
  t.hasMouse = mousemask(wanted, nullptr) != 0 && has_mouse();
  mouseinterval(0);
  t.motionMode = 0;
  updateMotionMode(t);
}

void leaveCurses(TerminalRecord& t) {
  if (t.hasMouse) writeTty("\033[?1003l\033[?1002l");
  writeTty(PASTE_MODE_OFF);
  t.motionMode = 0;
  writeTty(screenClearSequence());  // resuming repaints it all
  endwin();
  t.suspended = true;
}

void readInput(TerminalRecord& t);

void enterCurses(TerminalRecord& t) {
  t.suspended = false;
  t.view.repaint = true;
  drawChanges(t.view);  // the first refresh after endwin puts the program modes back
  if (t.hasMouse) enableMouse(t);
  writeTty(PASTE_MODE_ON);
  readInput(t);  // a read switches the keypad back to application mode
}

std::string setUp(TerminalRecord& t) {
  tcgetattr(STDOUT_FILENO, &t.shellModes);
  // Our handlers go in first, so that ncurses keeps its own out of the way.
  installTerminalSignals(t.wakeWrite);
  use_tioctl(TRUE);
  t.screen = newterm(nullptr, stdout, stdin);
  if (t.screen == nullptr) {
    removeTerminalSignals();
    return "the terminal cannot be used (TERM)";
  }
  set_term(t.screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // a refresh must never stop half-way because a key is waiting
  set_escdelay(25);
  setUpView(t.view);
  armTerminalReset(STDOUT_FILENO, t.shellModes, terminalResetSequence());
  enableMouse(t);
  writeTty(PASTE_MODE_ON);
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  t.startRows = static_cast<uint16_t>(rows);
  t.startCols = static_cast<uint16_t>(cols);
  activateConsole(ConsoleBackend::Terminal, t.startRows, t.startCols, t.hasMouse, false);
  t.view.repaint = true;
  drawChanges(t.view);
  return "";
}

void tearDown(TerminalRecord& t) {
  if (t.hasMouse) writeTty("\033[?1003l\033[?1002l");
  writeTty(PASTE_MODE_OFF);
  if (t.sizeChanged)
    writeTty("\033[8;" + std::to_string(t.startRows) + ";" + std::to_string(t.startCols) + "t");
  if (!t.suspended) {
    writeTty(screenClearSequence());
    endwin();
  }
  writeTty(plainTerminalClearSequence());
  delscreen(t.screen);
  t.screen = nullptr;
  removeTerminalSignals();
}

void applyResize(TerminalRecord& t) {
  uint16_t rows = 0, cols = 0;
  if (terminalSize(rows, cols)) {
    resize_term(rows, cols);
    ConsoleState& s = consoleState();
    std::lock_guard lock(s.mutex);
    terminalResizedLocked(s, rows, cols);
  }
  t.view.repaint = true;
}

// The shell's suspend character (Ctrl-Z unless stty says otherwise). In raw
// mode the terminal hands it to us as a key instead of stopping us.
bool isSuspendKey(const TerminalRecord& t, const TerminalInput& in) {
  cc_t susp = t.shellModes.c_cc[VSUSP];
  return in.kind == TerminalInput::INPUT_CHAR && susp != _POSIX_VDISABLE && in.value == susp;
}

void readInput(TerminalRecord& t) {
  std::vector<TerminalInput> burst;
  readInputBurst(burst);
  if (burst.empty()) return;
  // The suspend key stops us; keys typed around it stay queued for later.
  auto kept = std::remove_if(burst.begin(), burst.end(), [&](const TerminalInput& in) { return isSuspendKey(t, in); });
  if (kept != burst.end()) {
    burst.erase(kept, burst.end());
    terminalSignalFlags().stopRequested = true;
  }
  DecodedInput decoded;
  decodeInput(t.buttons, burst, decoded);
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  for (Key key : decoded.keys) queueKeyLocked(s, key);
  for (MouseEvent event : decoded.mouse) queueMouseLocked(s, event);
}

// Gives the terminal back to the shell, stops, and on continuing takes it
// again with the screen drawn anew. The stop is sent to this thread alone so
// that it takes effect before the call returns: sent to the process, another
// thread may take it while this one goes on and redraws under the shell.
void stopHere(TerminalRecord& t) {
  bool wasSuspended = t.suspended;
  if (!wasSuspended) leaveCurses(t);
  pthread_kill(pthread_self(), SIGSTOP);
  terminalSignalFlags().continued = false;
  if (!wasSuspended) enterCurses(t);
}

// Continued after a stop we did not ask for (kill -STOP): the shell may have
// set its own modes and drawn over us meanwhile.
void takeTerminalBack(TerminalRecord& t) {
  if (t.suspended) return;
  reset_prog_mode();
  t.view.repaint = true;
}

void runPendingTask(TerminalRecord& t) {
  std::lock_guard lock(t.taskMutex);
  if (!t.task) return;
  t.task();
  t.task = nullptr;
  t.taskChanged.notify_all();
}

// Runs `work` on the terminal thread and waits until it is done.
void runOnTerminal(std::function<void()> work) {
  TerminalRecord& t = terminal();
  std::unique_lock lock(t.taskMutex);
  t.taskChanged.wait(lock, [&] { return !t.task || !t.running; });
  if (!t.running) return;
  t.task = std::move(work);
  lock.unlock();
  wakeTerminal();
  lock.lock();
  t.taskChanged.wait(lock, [&] { return !t.task || !t.running; });
}

void loop(TerminalRecord& t) {
  while (t.running) {
    pollfd fds[2] = {{t.wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    nfds_t count = (t.suspended || t.inputGone) ? 1 : 2;
    // No time limit: input, signals, grid changes and requests all come through a descriptor.
    poll(fds, count, -1);
    char drain[64];
    while (read(t.wakeRead, drain, sizeof drain) > 0) {
    }
    // Only after the drain: a wake-up that comes between drain and clear finds
    // the flag set and writes nothing, but its change is shown below all the
    // same; cleared first, its byte would be drained and the flag left set,
    // so that later wake-ups wrote nothing until the poll timed out.
    t.wakePending = false;
    if (!t.running) break;
    runPendingTask(t);
    if (terminalSignalFlags().stopRequested.exchange(false)) stopHere(t);
    if (terminalSignalFlags().continued.exchange(false)) takeTerminalBack(t);
    if (terminalSignalFlags().resized.exchange(false)) applyResize(t);
    if (t.suspended) continue;
    if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) t.inputGone = true;
    if (count == 2 && (fds[1].revents & POLLIN)) readInput(t);
    // The suspend key read just now.
    if (terminalSignalFlags().stopRequested.exchange(false)) stopHere(t);
    updateMotionMode(t);
    drawChanges(t.view);
  }
}

void threadMain(TerminalRecord& t, std::promise<std::string>& ready) {
  std::string problem = setUp(t);
  bool ok = problem.empty();
  ready.set_value(problem);
  if (!ok) return;
  loop(t);
  runPendingTask(t);
  tearDown(t);
}

}  // namespace

void wakeTerminal() {
  TerminalRecord& t = terminal();
  if (t.wakeWrite < 0 || t.wakePending.exchange(true)) return;
  char byte = 'w';
  (void)!write(t.wakeWrite, &byte, 1);
}

bool startTerminal(std::string& error) {
  TerminalRecord& t = terminal();
  std::setlocale(LC_CTYPE, "");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "cannot start the terminal thread";
    return false;
  }
  t.wakeRead = fds[0];
  t.wakeWrite = fds[1];
  t.running = true;
  t.suspended = false;
  t.inputGone = false;
  t.sizeChanged = false;
  std::promise<std::string> ready;
  auto answer = ready.get_future();
  t.thread = std::thread([&t, &ready] { threadMain(t, ready); });
  error = answer.get();
  if (error.empty()) return true;
  t.running = false;
  t.thread.join();
  close(t.wakeRead);
  close(t.wakeWrite);
  t.wakeRead = t.wakeWrite = -1;
  return false;
}

void stopTerminal() {
  TerminalRecord& t = terminal();
  if (!t.thread.joinable()) return;
  {
    std::lock_guard lock(t.taskMutex);
    t.running = false;
    t.taskChanged.notify_all();
  }
  t.wakePending = false;
  wakeTerminal();
  t.thread.join();
  close(t.wakeRead);
  close(t.wakeWrite);
  t.wakeRead = t.wakeWrite = -1;
}

void suspendTerminal() {
  runOnTerminal([] {
    TerminalRecord& t = terminal();
    if (!t.suspended) leaveCurses(t);
  });
}

void resumeTerminal() {
  runOnTerminal([] {
    TerminalRecord& t = terminal();
    if (t.suspended) enterCurses(t);
  });
}

void repaintTerminal() {
  runOnTerminal([] {
    TerminalRecord& t = terminal();
    if (t.suspended) return;
    t.view.repaint = true;
    drawChanges(t.view);
  });
}

bool requestTerminalSize(uint16_t rows, uint16_t cols) {
  uint16_t nowRows = 0, nowCols = 0;
  bool known = terminalSize(nowRows, nowCols);
  if (!known || nowRows != rows || nowCols != cols) {
    runOnTerminal(
        [rows, cols] { writeTty("\033[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t"); });
    // The terminal answers with a new size, or ignores the request.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (!(terminalSize(nowRows, nowCols) && nowRows == rows && nowCols == cols)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runOnTerminal([] { terminal().sizeChanged = true; });
  }
  ConsoleState& s = consoleState();
  {
    std::lock_guard lock(s.mutex);
    resizeGrid(s, rows, cols);
  }
  wakeTerminal();
  return true;
}

}  // namespace talmir::platform::detail
