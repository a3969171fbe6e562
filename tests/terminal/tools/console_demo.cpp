// A small program on the terminal console, driven by the tmux test: a framed
// box, a log of every key and mouse event it reads, Q to quit, S to lend the
// terminal to a line read from standard input, M to report all movement, R
// to ask for a 30x90 screen. A terminal that changes its size gets the frame
// drawn again for it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/console.h"

using namespace talmir::platform;

namespace {

constexpr int LOG_TOP = 8;
constexpr int LOG_BOTTOM = 22;

void drawFrame() {
  const int left = 1, top = 1, right = 40, bottom = 6;
  writeNChar(top, left + 1, 0xCD, right - left - 1);
  writeNChar(bottom, left + 1, 0xCD, right - left - 1);
  for (int row = top + 1; row < bottom; ++row) {
    writeCharStrAtt(row, left, "\xBA", 0x1F);
    writeCharStrAtt(row, right, "\xBA", 0x1F);
  }
  writeNAttr(top, left, 0x1F, right - left + 1);
  writeNAttr(bottom, left, 0x1F, right - left + 1);
  writeCharStrAtt(top, left, "\xC9", 0x1F);
  writeCharStrAtt(top, right, "\xBB", 0x1F);
  writeCharStrAtt(bottom, left, "\xC8", 0x1F);
  writeCharStrAtt(bottom, right, "\xBC", 0x1F);
  writeCharStrAtt(top, left + 3, " Console demo ", 0x1E);
  // Box pieces, umlauts, shades, a square, a diamond and arrows in code page 437.
  writeCharStrAtt(3, 3, "\xDA\xC4\xBF \x8E\x99\x9A \xB1\xFE\x04 \x18\x19", 0x17);
  std::string status = "Press keys, Q quits";
  status.resize(screenCols(), ' ');
  writeCharStrAtt(screenRows() - 1, 0, status, 0x70);
}

// Numbered, so that the test can tell two equal events apart.
void logLine(const std::string& text) {
  static int count = 0;
  char number[8];
  std::snprintf(number, sizeof number, "%03d ", ++count % 1000);
  // Above the status line on a small screen too.
  const int bottom = std::min(LOG_BOTTOM, screenRows() - 2);
  scrollUp(LOG_TOP, 2, bottom, 30, 1, Cell{' ', 0x07});
  writeCharStrAtt(bottom, 2, number + text, 0x07);
}

std::string hex(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", value);
  return buffer;
}

// The console gives the terminal back; a plain line is read in normal tty
// mode, and the screen comes back whole.
void lendTerminal() {
  suspendConsole();
  std::printf("SUSPENDED, type a line: ");
  std::fflush(stdout);
  char line[80] = {};
  if (std::fgets(line, sizeof line, stdin) == nullptr) line[0] = '\0';
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  resumeConsole();
  logLine("resumed " + text);
}

}  // namespace

int main() {
  std::string error;
  if (!initConsole(ConsoleOptions{}, error)) {
    std::fprintf(stderr, "console_demo: %s\n", error.c_str());
    return 2;
  }
  // The test signals this process; it learns the pid here.
  if (const char* pidFile = std::getenv("CONSOLE_DEMO_PID_FILE")) {
    if (FILE* f = std::fopen(pidFile, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  setMouseEventMask(MOUSE_MASK_BUTTONS);
  drawFrame();
  setCursorPos(LOG_BOTTOM, 31);
  logLine(mouseHandle() != 0 ? "mouse on" : "mouse off");
  uint32_t size = resizeCount();
  for (;;) {
    if (resizeCount() != size) {
      size = resizeCount();
      drawFrame();
      logLine("resized " + std::to_string(screenRows()) + "x" + std::to_string(screenCols()));
    }
    if (auto event = readMouseEvent()) {
      logLine("mouse " + hex(event->state) + " " + std::to_string(event->row) + " " +
              std::to_string(event->col));
      continue;
    }
    auto key = readKeyWithin(50);
    if (!key) continue;
    if (key->ch == 'Q') break;
    if (key->ch == 'S') {
      lendTerminal();
      continue;
    }
    if (key->ch == 'R') {
      bool granted = setScreenMode(30, 90);
      logLine(std::string(granted ? "mode granted " : "mode refused ") + std::to_string(screenRows()) + "x" +
              std::to_string(screenCols()));
      continue;
    }
    if (key->ch == 'M') {
      setMouseEventMask(MOUSE_MASK_ALL);
      logLine("moves on");
      continue;
    }
    // As the program's key tables see it: the code page 437 byte.
    logLine("key " + hex(keyByte(*key)) + " " + hex(key->scan));
  }
  restoreScreen();
  std::printf("demo ended\n");
  return 0;
}
