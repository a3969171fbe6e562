#include "terminal/terminal_setup.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "terminal/console.h"
#include "terminal/console_state.h"

// Last: term.h defines short macro names such as "lines".
#include <curses.h>
#include <term.h>

namespace talmir::platform {
namespace {

std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  std::string out;
  // Padding ("$<5>") is for real serial lines; drop it.
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      while (*p != '\0' && *p != '>') ++p;
      if (*p == '\0') break;
      continue;
    }
    out += *p;
  }
  return out;
}

}  // namespace

std::string terminalProblem() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)
    return "standard input and output must be a terminal";
  {
    // The running terminal backend owns the terminfo state.
    detail::ConsoleState& s = detail::consoleState();
    std::lock_guard lock(s.mutex);
    if (s.active && s.backend == ConsoleBackend::Terminal) return "";
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "the terminal type is not set (TERM)";
  TERMINAL* previous = cur_term;
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    if (status == -1) return "no terminal descriptions found (terminfo)";
    return std::string("unknown terminal type \"") + term + "\" (TERM)";
  }
  bool usable = !capability("cup").empty() && tigetflag("hc") <= 0;
  del_curterm(set_curterm(previous));
  if (!usable) return std::string("terminal type \"") + term + "\" cannot address the cursor";
  return "";
}

namespace detail {

std::string terminalResetSequence() {
  std::string reset = "\x18\033[?1003l\033[?1002l\033[?1006l\033[?1000l\033[?2004l";
  for (const char* name : {"rmkx", "cnorm"}) reset += capability(name);
  reset += screenClearSequence();
  reset += capability("rmcup");
  return reset;
}

std::string screenClearSequence() { return capability("sgr0") + capability("clear"); }

std::string plainTerminalClearSequence() {
  if (!capability("rmcup").empty()) return "";
  return capability("clear");
}

}  // namespace detail
}  // namespace talmir::platform
