// The log writer and the two ways out of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talmir::core {

// Where file lines go; the configuration reader sets it as soon as it reads
// the path, so that even a configuration error is logged there.
struct LogSettings {
  std::string file;  // empty: no log file
  // Batch mode: problems go to standard error as well, and with verbose
  // every line, each as the file has it.
  bool problemsToStderr = false;
  bool everythingToStderr = false;
};

extern LogSettings logSettings;

// `text` begins with its kind: '+' file and overview panel, '~' panel only,
// anything else file only. `colour` 0 means colour role 1 of the main set.
void writeLog(std::string_view text, uint8_t colour = 0);
// An error or a warning: logged as writeLog does, and in batch mode written
// to standard error too, so that cron mails it.
void logProblem(std::string_view text, uint8_t colour = 0);

// The file line for `text` at the given time parts: "%c %s TALMIR  %s\n".
// Control characters of the text are written escaped ("\x0a"), so that no
// text can split a line or forge one.
std::string formatLogLine(std::string_view text, int day, int month, int hour, int minute, int second);

std::string escapeControlCharacters(std::string_view text);

// Where '+' and '~' lines go in auto mode, from whichever thread wrote them;
// set by the screen once it exists, which posts them to its drawing thread.
// The log knows nothing of the screen.
using OverviewSink = std::function<void(const std::string& line, uint8_t colour)>;
void setOverviewSink(OverviewSink sink);

// Logs "-FATAL: ..." as a problem and, in batch mode or for code 6, shuts down.
// Returns only in auto mode for codes other than 6.
void fatalError(int code);

}  // namespace talmir::core
