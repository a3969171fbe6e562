#include "scheduler/event_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "core/text.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "scheduler/schedule.h"
#include "scheduler/scheduler_thread.h"

namespace talmir::scheduler {

namespace {

constexpr std::string_view HEADER_WORD = "Schedule";
constexpr std::string_view END_WORD = "endschedule";

size_t skipWhiteSpace(std::string_view text, size_t i) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

size_t skipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The blank-delimited word at `i` (blanks before it skipped); `i` moves behind it.
std::string_view takeWord(std::string_view text, size_t& i) {
  i = skipBlanks(text, i);
  size_t end = text.find(' ', i);
  if (end == std::string_view::npos) end = text.size();
  std::string_view word = text.substr(i, end - i);
  i = end;
  return word;
}

// A name the writer put in quotes: it starts at `i` of the raw line, where a
// ";" inside it is still there; `i` moves behind the closing quote. None
// when the quote is not closed.
std::optional<std::string> takeQuotedName(std::string_view raw, size_t& i) {
  std::string name;
  for (size_t at = i + 1; at < raw.size() && raw[at] != '\r' && raw[at] != '\n'; ++at) {
    if (raw[at] != '"') {
      name += raw[at];
    } else if (at + 1 < raw.size() && raw[at + 1] == '"') {
      name += '"';
      ++at;
    } else {
      i = at + 1;
      return name;
    }
  }
  return std::nullopt;
}

// A header line gives a schedule with its name and condition. `text` is the
// prepared line, a prefix of `raw`.
bool readHeader(std::string_view text, std::string_view raw, Schedule& schedule) {
  size_t i = skipWhiteSpace(text, 0);
  if (!core::equalsIgnoringCase(takeWord(text, i), HEADER_WORD)) return false;
  schedule = Schedule{};
  size_t nameAt = skipBlanks(text, i);
  std::optional<std::string> quoted;
  if (nameAt < text.size() && text[nameAt] == '"' && (quoted = takeQuotedName(raw, nameAt))) {
    schedule.name = core::cutText(*quoted, SCHEDULE_NAME_MAX);
    // The rest of the line by the usual rule: a comment and trailing blanks cut.
    text = raw.substr(0, raw.find_first_of(";\r\n", nameAt));
    while (text.size() > nameAt && text.back() == ' ') text.remove_suffix(1);
    i = nameAt;
  } else {
    schedule.name = core::cutText(takeWord(text, i), SCHEDULE_NAME_MAX);
  }
  std::string_view condition = text.substr(skipWhiteSpace(text, i));
  condition = condition.substr(0, condition.find('|'));
  schedule.condition = core::cutText(condition, SCHEDULE_CONDITION_MAX);
  return true;
}

bool endsSchedule(std::string_view raw) {
  return core::equalsIgnoringCase(raw.substr(0, END_WORD.size()), END_WORD);
}

}  // namespace

std::vector<Schedule> readSchedules(std::FILE* file) {
  std::vector<Schedule> read;
  Schedule current;
  bool inside = false;
  std::string raw;
  while (config::readRawLine(file, raw)) {
    std::string prepared = config::prepareLine(raw);
    if (prepared.empty()) continue;
    std::string_view text(prepared.data(), prepared.size() - 1);  // without the end marker
    if (!inside) {
      inside = readHeader(text, raw, current);
    } else if (endsSchedule(raw)) {
      read.push_back(std::move(current));
      inside = false;
    } else {
      // A line beyond the size of one command text is dropped.
      appendCommandLine(current, std::string(text.substr(skipWhiteSpace(text, 0))));
    }
  }
  if (inside) read.push_back(std::move(current));
  return read;
}

namespace {

// The body of the file as last read or saved, to tell the operator's
// unsaved changes at the end.
struct SavedBody {
  std::mutex mutex;
  std::optional<std::string> body;
};

SavedBody saved;

void rememberSaved(std::string body) {
  std::lock_guard lock(saved.mutex);
  saved.body = std::move(body);
}

}  // namespace

void readEventFile(const std::string& path) {
  std::vector<Schedule> read;
  if (std::FILE* file = platform::openRegularFileStream(path)) {
    read = readSchedules(file);
    std::fclose(file);
  }
  rememberSaved(eventFileBody(read));
  replaceSchedules(std::move(read));
}

void forgetSavedSchedules() {
  std::lock_guard lock(saved.mutex);
  saved.body.reset();
}

bool schedulesUnsaved() {
  std::string now = eventFileBody(copySchedules());
  std::lock_guard lock(saved.mutex);
  return saved.body && *saved.body != now;
}

std::string writtenScheduleName(const std::string& name) {
  if (!name.empty() && name.find_first_of(" \t\";|") == std::string::npos) return name;
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

size_t conditionRoomFor(const std::string& name) {
  size_t used = HEADER_WORD.size() + 2 + writtenScheduleName(name).size();
  return used >= EVENT_FILE_LINE_MAX ? 0 : EVENT_FILE_LINE_MAX - used;
}

namespace {

// Indented by two blanks as usual; a line too long for them gets fewer (the
// reader drops leading white space anyway), one that would end the schedule
// without its indent keeps one, and what still does not fit is cut, so that
// the reader takes back whole what it finds. White space at either end
// would not come back and is left out.
std::string writtenCommandLine(std::string_view line) {
  line = line.substr(skipWhiteSpace(line, 0));
  auto fitting = [&line](size_t room) {
    std::string_view text = line.substr(0, room);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  std::string_view text = fitting(EVENT_FILE_LINE_MAX);
  size_t indent = std::min<size_t>(2, EVENT_FILE_LINE_MAX - text.size());
  if (indent == 0 && endsSchedule(text)) {
    indent = 1;
    text = fitting(EVENT_FILE_LINE_MAX - 1);
  }
  return std::string(indent, ' ') + std::string(text);
}

}  // namespace

std::string eventFileBody(const std::vector<Schedule>& schedules) {
  std::string text;
  for (const auto& schedule : schedules) {
    // A header longer than the reader's line would come back split, its tail
    // read as a command line: the condition is cut to fit instead. Blanks at
    // its end would be cut by the reader anyway.
    std::string condition = schedule.condition.substr(0, conditionRoomFor(schedule.name));
    condition.erase(condition.find_last_not_of(' ') + 1);
    text += "Schedule " + writtenScheduleName(schedule.name) + " " + condition + "\n";
    for (const auto& line : commandLinesToWrite(schedule)) text += writtenCommandLine(line) + "\n";
    text += "EndSchedule\n\n";
  }
  return text;
}

bool writeEventFile(const std::string& path) {
  platform::LocalDateTime now = currentDateTime();
  char heading[96];
  std::snprintf(heading, sizeof heading, "; Eventfile created by Talmir on %02d.%02d.%02d at %02d:%02d\n\n",
                now.day, now.month, now.year, now.hour, now.minute);
  if (path.empty()) return false;
  // A symlink stays and the file it names is replaced; nothing but a regular
  // file is ever replaced.
  std::string target = platform::realPathOf(path);
  if (platform::pathExists(target) && !platform::isRegularFile(target)) return false;
  std::string body = eventFileBody(copySchedules());
  if (!platform::replaceFileWith(target, target + ".new", heading + body)) return false;
  rememberSaved(std::move(body));
  return true;
}

}  // namespace talmir::scheduler
