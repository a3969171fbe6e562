#include "history/session_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/settings.h"
#include "core/system_error.h"
#include "core/text.h"
#include "history/status_line.h"

namespace talmir::history {

namespace {

const char* const END_PHRASES[] = {
    "Incoming session for", "Connection for",       "Mail failed",        "Aborted",
    "No connect",           "TE/Modem initialized", "Calling application"};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The next line without its line end, cut to a length nothing reads
// beyond; false at the end of the file.
bool readLine(std::FILE* file, std::string& line) {
  line.clear();
  char chunk[512];
  bool any = false;
  while (std::fgets(chunk, sizeof chunk, file)) {
    any = true;
    size_t n = std::strlen(chunk);
    bool end = n > 0 && chunk[n - 1] == '\n';
    if (line.size() < LOG_LINE_MAX) line.append(chunk, end ? n - 1 : n);
    if (end) return true;
  }
  return any;
}

std::string shownPart(const std::string& line) {
  return line.substr(0, std::min(line.find_first_of(";\r\n"), LOG_LINE_MAX));
}

bool beginsSession(const std::string& line, const std::string& timeStamp) {
  return !timeStamp.empty() && line.size() >= STATUS_STAMP_AT + timeStamp.size() &&
         line.compare(STATUS_STAMP_AT, STATUS_STAMP_LENGTH, timeStamp) == 0;
}

}  // namespace

bool endsSessionInLog(std::string_view line) {
  if (line.size() <= STATUS_TEXT_AT) return false;
  std::string_view status = line.substr(STATUS_TEXT_AT);
  for (std::string_view phrase : END_PHRASES)
    if (status.size() >= phrase.size() && core::equalsIgnoringCase(status.substr(0, phrase.size()), phrase))
      return true;
  return false;
}

LogExcerpt readSessionExcerpt(const std::string& logPath, const std::string& timeStamp,
                              std::vector<std::string>& lines, const EndOfSession& isEnd) {
  lines.clear();
  std::unique_ptr<std::FILE, FileCloser> file(logPath.empty() ? nullptr : std::fopen(logPath.c_str(), "rb"));
  if (!file) {
    if (!logPath.empty()) core::noteSystemError(core::systemErrorText("Cannot open the session log", logPath));
    return EXCERPT_NO_LOG;
  }
  std::string line;
  bool found = false;
  while (!found && readLine(file.get(), line)) found = beginsSession(line, timeStamp);
  if (!found) return EXCERPT_NOT_IN_LOG;
  do {
    lines.push_back(shownPart(line));
    if (isEnd(lines.back())) return EXCERPT_FOUND;
  } while (lines.size() < EXCERPT_LINES_MAX && readLine(file.get(), line));
  return EXCERPT_NO_END;
}

std::string logFileOfLine(uint16_t lineNumber) {
  const auto& pipes = config::settings.pipes;
  if (pipes.empty()) return "";
  for (const auto& pipe : pipes)
    if (lineNumber != 0 && pipe.lineNumber == lineNumber) return pipe.logFile;
  return pipes.front().logFile;
}

SessionLogSource sessionLogSource;

LogExcerpt readRecordExcerpt(const SessionRecord& record, std::vector<std::string>& lines) {
  if (sessionLogSource.readExcerpt) return sessionLogSource.readExcerpt(record, lines);
  return readSessionExcerpt(logFileOfLine(record.lineNumber), record.timeStamp, lines);
}

}  // namespace talmir::history
