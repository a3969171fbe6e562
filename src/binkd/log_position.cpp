/*
 * Turns a LogPosition into the text of the position file and back. That text is a fixed first
 * line, the log path, a "resume" point line, a "done" point line and an optional "stamps" line.
 * Reading the file sorts it into found, missing or damaged. Writing builds the text and swaps it
 * in through a temporary file in the same directory.
 */
#include "binkd/log_position.h"

#include <cinttypes>
#include <cstdio>

#include "platform/file_lock.h"
#include "platform/files.h"

namespace talmir::binkd {

namespace {

// decodePosition refuses any text that does not begin with exactly this line, its line feed
// included.
constexpr std::string_view FIRST_LINE = "TALMIR binkd log position 1\n";
// A file larger than this is called damaged without being read.
constexpr size_t POSITION_FILE_MAX = 8192;
// Each stamp may be at most 15 characters long, the length of binkd's stamp.
constexpr size_t STAMP_TEXT_MAX = 15;

std::string pointLine(const char* name, const LogPoint& p) {
  char text[160];
  // A point line is the name, then device, inode and head length, then the head hash as 16 hex
  // digits, then the offset.
  std::snprintf(text, sizeof text, "%s %" PRIu64 " %" PRIu64 " %" PRIu32 " %016" PRIx64 " %" PRIu64 "\n",
                name, p.file.device, p.file.inode, p.file.headLength, p.file.headHash, p.offset);
  return text;
}

// The next line of `text` (without its line feed); false when none is left.
bool nextLine(std::string_view& text, std::string_view& line) {
  size_t feed = text.find('\n');
  if (feed == std::string_view::npos) return false;
  line = text.substr(0, feed);
  text.remove_prefix(feed + 1);
  return true;
}

bool parsePoint(std::string_view line, const char* name, LogPoint& p) {
  // The copy gives sscanf a string that ends in a terminating zero.
  std::string copy(line);
  char word[16] = {};
  int used = 0;
  // %n records how many characters were read; comparing it with the line's length refuses anything
  // trailing after the offset.
  if (std::sscanf(copy.c_str(), "%15s %" SCNu64 " %" SCNu64 " %" SCNu32 " %" SCNx64 " %" SCNu64 "%n", word,
                  &p.file.device, &p.file.inode, &p.file.headLength, &p.file.headHash, &p.offset, &used) != 6)
    return false;
  // A head length above HEAD_BYTES cannot have been written for a real log and counts as damaged.
  return std::string_view(word) == name && static_cast<size_t>(used) == copy.size() &&
         p.file.headLength <= HEAD_BYTES;
}

}  // namespace

std::string encodePosition(const LogPosition& position) {
  std::string text = std::string(FIRST_LINE) + "log " + position.logPath + "\n" +
                     pointLine("resume", position.resume) + pointLine("done", position.done);
  // The stamps line is left out only when both stamps are empty.
  if (!position.resumeStamp.empty() || !position.doneStamp.empty())
    text += "stamps " + position.resumeStamp + "|" + position.doneStamp + "\n";
  return text;
}

std::optional<LogPosition> decodePosition(std::string_view text) {
  if (!text.starts_with(FIRST_LINE)) return std::nullopt;
  text.remove_prefix(FIRST_LINE.size());
  std::string_view line;
  LogPosition p;
  if (!nextLine(text, line) || !line.starts_with("log ")) return std::nullopt;
  p.logPath = std::string(line.substr(4));
  if (!nextLine(text, line) || !parsePoint(line, "resume", p.resume)) return std::nullopt;
  if (!nextLine(text, line) || !parsePoint(line, "done", p.done)) return std::nullopt;
  // The stamps came later: a file without them is read all the same.
  if (text.empty()) return p;
  // When the stamps line is present, it must end in a line feed and be the last line.
  if (!nextLine(text, line) || !line.starts_with("stamps ") || !text.empty()) return std::nullopt;
  line.remove_prefix(7);
  size_t bar = line.find('|');
  if (bar == std::string_view::npos || bar > STAMP_TEXT_MAX || line.size() - bar - 1 > STAMP_TEXT_MAX)
    return std::nullopt;
  p.resumeStamp = std::string(line.substr(0, bar));
  p.doneStamp = std::string(line.substr(bar + 1));
  return p;
}

std::string positionFilePath(const std::string& historyPath) {
  size_t slash = historyPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : historyPath.substr(0, slash + 1);
  return dir + platform::findEntryIgnoringCase(dir, POSITION_FILE_NAME);
}

PositionRead readPosition(const std::string& path, LogPosition& position) {
  auto info = platform::fileInfo(path);
  // If the path exists but its information cannot be read, the file is damaged rather than
  // missing, so the import stops instead of starting afresh.
  if (!info) return platform::pathExists(path) ? PositionRead::DAMAGED : PositionRead::MISSING;
  std::string text;
  if (info->size > POSITION_FILE_MAX || !platform::readWholeFile(path, text)) return PositionRead::DAMAGED;
  auto decoded = decodePosition(text);
  if (!decoded) return PositionRead::DAMAGED;
  position = *decoded;
  return PositionRead::FOUND;
}

bool writePosition(const std::string& path, const LogPosition& position) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // The temporary file is placed in the position file's own directory.
  return platform::replaceFileWith(path, dir + POSITION_TEMP_NAME, encodePosition(position));
}

}  // namespace talmir::binkd
