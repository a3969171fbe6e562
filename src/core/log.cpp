#include "core/log.h"

#include <cstdio>
#include <mutex>

#include "core/app_state.h"
#include "core/result_codes.h"
#include "core/shutdown.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace talmir::core {

LogSettings logSettings;

namespace {

std::mutex logMutex;  // one line at a time in the file
OverviewSink overviewSink;

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      out += c;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
    out += escaped;
  }
  return out;
}

std::string formatLogLine(std::string_view text, int day, int month, int hour, int minute, int second) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d %s %02d:%02d:%02d", day, platform::monthAbbreviation(month), hour,
                minute, second);
  std::string line;
  line += text.empty() ? '-' : text[0];
  line += ' ';
  line += stamp;
  line += " TALMIR  ";
  if (!text.empty()) line += escapeControlCharacters(text.substr(1));
  line += '\n';
  return line;
}

void setOverviewSink(OverviewSink sink) {
  std::lock_guard lock(logMutex);
  overviewSink = std::move(sink);
}

namespace {

void writeLine(std::string_view text, uint8_t colour, bool problem) {
  if (text.empty()) return;
  auto now = platform::localDateTime();
  std::string line = formatLogLine(text, now.day, now.month, now.hour, now.minute, now.second);
  char kind = text[0];
  OverviewSink sink;
  {
    std::lock_guard lock(logMutex);
    if (kind != '~' && !logSettings.file.empty()) platform::appendLogLine(logSettings.file, line);
    if ((kind == '+' || kind == '~') && !appState.batchMode) sink = overviewSink;
  }
  // Outside the lock: the sink may show the line at once, and what it shows
  // may write to the log in turn.
  if (sink) sink(line.substr(2, 15) + ":" + escapeControlCharacters(text.substr(1)), colour);
  if (logSettings.everythingToStderr || (problem && logSettings.problemsToStderr)) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

void writeLog(std::string_view text, uint8_t colour) { writeLine(text, colour, false); }

void logProblem(std::string_view text, uint8_t colour) { writeLine(text, colour, true); }

void fatalError(int code) {
  char text[160];
  std::snprintf(text, sizeof text, "-FATAL: %s, (rc = %d)", resultMessage(code), code);
  logProblem(text);
  if (code == RC_MEMORY && appState.autoMode) {
    appState.autoMode = false;
    shutdown(code, std::string("\n") + text + "\n");
  }
  if (!appState.autoMode) shutdown(code, "");
}

}  // namespace talmir::core
