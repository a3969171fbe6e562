#include "binkd/session_excerpt.h"

#include <algorithm>
#include <map>

#include "binkd/line_converter.h"
#include "binkd/log_files.h"
#include "binkd/log_reader.h"
#include "core/system_error.h"
#include "ftn/address.h"

namespace talmir::binkd {

namespace {

struct Search {
  const history::SessionRecord& record;
  std::map<uint32_t, std::vector<std::string>> candidates;  // by pid, from their first line
  std::vector<std::string> found;
  bool foundOne = false;
};

bool beginsRecordedSession(const Search& s, const BinkdLine& line) {
  if (line.stamp != s.record.timeStamp) return false;
  if (s.record.flags & history::SESSION_FLAG_OUTGOING)
    return line.text.starts_with("call to ") || line.text.starts_with("outgoing session with ");
  return line.text.starts_with("incoming session with ");
}

bool isRecordedAddress(const Search& s, std::string_view doneRest) {
  auto done = parseDone(doneRest);
  if (!done) return false;
  ftn::FtnAddress a = ftn::parseAddress(done->address, false);
  const ftn::FtnAddress& r = s.record.address;
  return ftn::isValidAddress(a) && a.zone == r.zone && a.net == r.net && a.node == r.node &&
         a.point == r.point;
}

// As the session log shows a line: up to its first ";", and no longer than a row.
std::string shownLine(std::string_view line) {
  return std::string(line.substr(0, std::min(line.find_first_of(";\r\n"), history::LOG_LINE_MAX)));
}

void takeLine(Search& s, std::string_view raw) {
  if (s.foundOne) return;
  auto line = splitLogLine(raw);
  if (!line) return;
  auto candidate = s.candidates.find(line->pid);
  if (candidate == s.candidates.end()) {
    if (!beginsRecordedSession(s, *line) || s.candidates.size() >= EXCERPT_CANDIDATES_MAX) return;
    candidate = s.candidates.emplace(line->pid, std::vector<std::string>{}).first;
  }
  auto& lines = candidate->second;
  bool ends = line->text.starts_with("done (");
  // The end line is always kept, as the last one.
  if (lines.size() + 1 < history::EXCERPT_LINES_MAX || ends) lines.push_back(shownLine(raw));
  if (ends && isRecordedAddress(s, line->text.substr(6))) {
    s.found = std::move(lines);
    s.foundOne = true;
  }
  if (ends || line->text.starts_with("connection to ")) s.candidates.erase(candidate);
}

}  // namespace

history::LogExcerpt readBinkdExcerpt(const std::string& logPath, const history::SessionRecord& record,
                                     std::vector<std::string>& lines) {
  lines.clear();
  std::vector<std::string> files = earlierLogs(logPath);
  files.insert(files.begin(), logPath);
  bool opened = false, beganWithoutEnd = false;
  std::string unopened;
  for (const auto& path : files) {
    LogSource file;  // a rotated log may be compressed
    if (!openLogSource(file, path)) {
      if (unopened.empty()) unopened = core::systemErrorText("Cannot open the binkd log", path);
      continue;
    }
    opened = true;
    Search search{record, {}, {}, false};
    readLogLines(file, 0, UINT64_MAX, true, [&](std::string_view line, uint64_t) { takeLine(search, line); });
    if (search.foundOne) {
      lines = std::move(search.found);
      return history::EXCERPT_FOUND;
    }
    beganWithoutEnd = beganWithoutEnd || !search.candidates.empty();
  }
  if (!opened) {
    if (!unopened.empty()) core::noteSystemError(unopened);
    return history::EXCERPT_NO_LOG;
  }
  return beganWithoutEnd ? history::EXCERPT_NO_END : history::EXCERPT_NOT_IN_LOG;
}

}  // namespace talmir::binkd
