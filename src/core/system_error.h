// Failures of the system in words a user can act on: what was tried, on which
// path, and the system's reason ("Cannot create /out/01c20001.clo: Permission
// denied"). The last one of the running command is kept for the screen, so
// that its message box says more than that something went wrong.
#pragma once

#include <string>
#include <string_view>

namespace talmir::core {

// "<what> <path>: <the system's text for errno now>". Call it before anything
// else can change errno.
std::string systemErrorText(std::string_view what, const std::string& path);

// Writes the text to the log (as an error line, "-" kind: the screen shows
// it through failureText) and keeps it as the last failure's reason.
void noteSystemError(const std::string& text);

// What the screen says of a failed command: the reason kept since the last
// one shown (or clearSystemError), when the code is a file problem; else the
// code's own text.
std::string failureText(int code);
void clearSystemError();

}  // namespace talmir::core
