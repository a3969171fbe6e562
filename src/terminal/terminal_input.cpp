#include "terminal/terminal_input.h"

#include <curses.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <iterator>

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps one block per newterm that delscreen does not free.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
#endif

namespace talmir::platform {
namespace detail {

void readInputBurst(std::vector<TerminalInput>& out) {
  for (;;) {
    wint_t ch = 0;
    int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) return;
    if (rc != KEY_CODE_YES) {
      out.push_back({TerminalInput::INPUT_CHAR, static_cast<int>(ch), 0, 0, 0});
      continue;
    }
    if (ch == KEY_MOUSE) {
      // One KEY_MOUSE may stand for several queued events; getmouse gives the newest first.
      MEVENT event;
      size_t first = out.size();
      while (getmouse(&event) == OK)
        out.push_back({TerminalInput::INPUT_MOUSE, 0, static_cast<uint64_t>(event.bstate), event.y, event.x});
      std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
      continue;
    }
    if (ch == KEY_RESIZE) continue;  // sizes come from our own SIGWINCH handling
    out.push_back({TerminalInput::INPUT_KEY, static_cast<int>(ch), 0, 0, 0});
  }
}

}  // namespace detail

bool decodeTerminalBytes(const std::string& term, std::string_view bytes, DecodedInput& out,
                         std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return false;
  }
  // ncurses catches these when they are at their defaults; the caller keeps its own.
  constexpr int kCaught[] = {SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGWINCH};
  struct sigaction saved[std::size(kCaught)];
  for (size_t i = 0; i < std::size(kCaught); ++i) sigaction(kCaught[i], nullptr, &saved[i]);
  // Typed text is read as UTF-8, as on a terminal in a UTF-8 locale.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  locale_t previousLocale = utf8 ? uselocale(utf8) : nullptr;
  FILE* in = fdopen(fds[0], "r");
  FILE* sink = std::fopen("/dev/null", "w");
  SCREEN* screen = (in && sink) ? newterm(term.c_str(), sink, in) : nullptr;
  if (screen == nullptr) {
    error = "no terminal description for " + term;
  } else {
    SCREEN* previous = set_term(screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    mouseinterval(0);
    (void)!write(fds[1], bytes.data(), bytes.size());
    close(fds[1]);
    fds[1] = -1;
    std::vector<TerminalInput> burst;
    detail::readInputBurst(burst);
    MouseButtons buttons;
    decodeInput(buttons, burst, out);
    endwin();
    set_term(previous);
    delscreen(screen);
  }
  if (fds[1] >= 0) close(fds[1]);
  if (in)
    std::fclose(in);
  else
    close(fds[0]);
  if (sink) std::fclose(sink);
  for (size_t i = 0; i < std::size(kCaught); ++i) sigaction(kCaught[i], &saved[i], nullptr);
  if (utf8) {
    uselocale(previousLocale);
    freelocale(utf8);
  }
  return screen != nullptr;
}

}  // namespace talmir::platform
