// Drawing a full 132 x 50 screen of mixed text: frames and program texts in
// code page 437, names on disk in UTF-8 (Latin, Cyrillic, CJK, a combining
// mark). Two screens alternate, so every cell changes each time. Once into the
// grid only, once into the grid and out through ncurses to /dev/null under a
// UTF-8 locale, the way the terminal thread shows it.
#include <benchmark/benchmark.h>
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "charset/utf8.h"
#include "terminal/console.h"
#include "terminal/terminal_draw.h"

namespace {

using namespace talmir;

constexpr int ROWS = 50;
constexpr int COLS = 132;

struct ScreenText {
  std::string frame[ROWS];   // code page 437 bytes, the whole row
  std::u32string name[ROWS]; // written over the middle of the row
};

ScreenText makeScreen(int variant) {
  static const char* const names[] = {
      "file_2024-12-17_report.txt", "Отчёт за декабрь.zip", "日本語のファイル名.pkt",
      "café-menu (copie).pdf",      "Grüße aus Köln.tic",   "0000fe01.su0",
  };
  ScreenText screen;
  for (int r = 0; r < ROWS; ++r) {
    std::string row = "\xB3 2:5020/" + std::to_string(1000 + r + variant) + ".0 ";
    row += variant ? "\xFE Crash   " : "\x04 Normal  ";
    row.resize(COLS - 1, variant ? '\xC4' : ' ');
    row += '\xB3';
    screen.frame[r] = row;
    screen.name[r] = charset::decodeUtf8(names[(r + variant) % 6]);
  }
  return screen;
}

void writeScreen(const ScreenText& screen, uint8_t attr) {
  for (int r = 0; r < ROWS; ++r) {
    platform::writeCharStrAtt(r, 0, screen.frame[r], attr);
    platform::writeTextAtt(r, 40, screen.name[r], attr, 50);
  }
}

struct HeadlessScreen {
  HeadlessScreen() {
    std::string error;
    platform::ConsoleOptions options;
    options.backend = platform::ConsoleBackend::Headless;
    options.rows = ROWS;
    options.cols = COLS;
    platform::initConsole(options, error);
  }
  ~HeadlessScreen() { platform::restoreScreen(); }
};

void BM_WriteFullScreen(benchmark::State& state) {
  HeadlessScreen console;
  const ScreenText screens[2] = {makeScreen(0), makeScreen(1)};
  int i = 0;
  for (auto _ : state) {
    writeScreen(screens[i], static_cast<uint8_t>(i ? 0x1E : 0x17));
    i ^= 1;
  }
  state.SetItemsProcessed(state.iterations() * ROWS * COLS);
}

void BM_WriteAndDrawFullScreen(benchmark::State& state) {
  std::setlocale(LC_ALL, "C.UTF-8");
  HeadlessScreen console;
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm("xterm-256color", out, in);
  if (screen == nullptr) {
    state.SkipWithError("no terminfo for xterm-256color");
    return;
  }
  set_term(screen);
  resizeterm(ROWS, COLS);
  platform::detail::TerminalView view;
  platform::detail::setUpView(view);
  const ScreenText screens[2] = {makeScreen(0), makeScreen(1)};
  int i = 0;
  for (auto _ : state) {
    writeScreen(screens[i], static_cast<uint8_t>(i ? 0x1E : 0x17));
    platform::detail::drawChanges(view);
    i ^= 1;
  }
  endwin();
  delscreen(screen);
  std::fclose(out);
  std::fclose(in);
  state.SetItemsProcessed(state.iterations() * ROWS * COLS);
}

}  // namespace

BENCHMARK(BM_WriteFullScreen);
BENCHMARK(BM_WriteAndDrawFullScreen);
BENCHMARK_MAIN();
