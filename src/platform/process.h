// Child programs: started through the system's shell or as a given program,
// waited for (with their exit status) or detached (reaped, never a zombie).
#pragma once

#include <string>
#include <vector>

namespace talmir::platform {

// The status a child answers when it could not be started at all.
constexpr int CHILD_NOT_STARTED = 127;

// What the child's standard input, output and error are.
enum class ChildTerminal {
  INHERIT,   // this program's own (batch mode)
  HANDOVER,  // the terminal, lent by the console (see TerminalLending) while the child runs
  NONE,      // /dev/null: the child must not write over the screen
};

struct ChildSpec {
  std::vector<std::string> argv;  // argv[0] is the program, looked up in PATH when it has no "/"
  ChildTerminal terminal = ChildTerminal::INHERIT;
};

// Who lends the terminal to a HANDOVER child and takes it back afterwards:
// the console sets it when it starts. Unset, the child just inherits it.
struct TerminalLending {
  void (*lend)() = nullptr;
  void (*takeBack)() = nullptr;
};
void setTerminalLending(TerminalLending lending);

// The argument vector that runs `commandText` with /bin/sh -c; `title` becomes
// the shell's $0, so its own messages name the child.
std::vector<std::string> shellCommand(const std::string& commandText, const std::string& title);
// The argument vector of an interactive shell: $SHELL (else /bin/sh) and `arguments`.
std::vector<std::string> interactiveShell(const std::vector<std::string>& arguments);

// Starts the child and waits for its end. Answers its exit status, 128 + the
// signal that killed it, or CHILD_NOT_STARTED without waiting when it could
// not be started (then `started`, when given, is set false). Interrupt and
// quit from the terminal reach the child only, as with system().
int runAndWait(const ChildSpec& child, bool* started = nullptr);
// The same with the child's standard output going into `outputFile`, which
// must not exist yet (it is created, never followed through a symlink).
int runAndWaitInto(const ChildSpec& child, const std::string& outputFile);

// Starts the child in a session of its own and returns at once; the child is
// reaped when it ends. False when it could not be started.
bool startDetached(const ChildSpec& child);

}  // namespace talmir::platform
