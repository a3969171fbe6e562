#include "outbound/intent_record.h"

#include "core/text.h"
#include "outbound/layout.h"
#include "outbound/work_dir.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

constexpr const char* HEADING = "TALMIR join";

bool usablePath(const std::string& path) {
  return !path.empty() && path.find_first_of(std::string("\t\n\0", 3)) == std::string::npos;
}

bool takePair(const std::string& rest, PathPairs& into) {
  size_t tab = rest.find('\t');
  if (tab == std::string::npos) return false;
  into.emplace_back(rest.substr(0, tab), rest.substr(tab + 1));
  return true;
}

// What a record may say of its change: it goes into the log as it is.
bool usableChange(const std::string& text) {
  if (text.size() > INTENT_CHANGE_MAX) return false;
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  size_t pos = 0;
  for (;;) {
    size_t slash = text.find('/', pos);
    parts.push_back(text.substr(pos, slash - pos));
    if (slash == std::string::npos) return parts;
    pos = slash + 1;
  }
}

// The work directory "<parent>/<zone>/.talmir/" taken apart.
struct ZonePlace {
  std::string parent;  // closing "/"
  std::string zone;    // the zone directory's name
  bool ok = false;
};

ZonePlace placeOf(const std::string& workDir) {
  ZonePlace place;
  std::string tail = std::string("/") + WORK_DIR_NAME + "/";
  if (workDir.size() <= tail.size() || workDir.compare(workDir.size() - tail.size(), tail.size(), tail) != 0)
    return place;
  std::string zoneDir = workDir.substr(0, workDir.size() - tail.size());
  size_t slash = zoneDir.rfind('/');
  if (slash == std::string::npos) return place;
  place.parent = zoneDir.substr(0, slash + 1);
  place.zone = zoneDir.substr(slash + 1);
  place.ok = !place.zone.empty() && place.zone != "." && place.zone != "..";
  return place;
}

// "out" for "out", "out.003" and "out.f0e": the directories of one domain.
std::string domainBase(const std::string& name) {
  size_t n = name.size();
  if (n > 4 && name[n - 4] == '.' && isHex(name[n - 3]) && isHex(name[n - 2]) && isHex(name[n - 1]))
    return name.substr(0, n - 4);
  return name;
}

bool isPointDirectoryName(const std::string& name) {
  return hasOutboundShape(name) && core::equalsIgnoringCase(extensionOf(name), "pnt");
}

// The file name when `path` is "<parent><zone>/[<point dir>/]<name>" with
// <zone> the record's zone directory or one of its domain beside it; "" else.
std::string outboundName(const std::string& path, const ZonePlace& place) {
  if (path.compare(0, place.parent.size(), place.parent) != 0) return "";
  std::vector<std::string> parts = split(path.substr(place.parent.size()));
  if (parts.size() < 2 || parts.size() > 3) return "";
  const std::string& zone = parts[0];
  if (zone.empty() || zone == "." || zone == ".." || domainBase(zone) != domainBase(place.zone)) return "";
  if (parts.size() == 3 && !isPointDirectoryName(parts[1])) return "";
  return parts.back();
}

bool isMailName(const std::string& name) {
  return hasOutboundShape(name) && classifyOutboundFile(name) != CLASS_NONE;
}

// "<owner>_<digits>.<kind>" directly in the work directory.
bool isWorkFile(const std::string& path, const std::string& workDir, const std::string& owner,
                const char* kind) {
  if (path.compare(0, workDir.size(), workDir) != 0) return false;
  std::string name = path.substr(workDir.size());
  std::string head = owner + "_", tail = std::string(".") + kind;
  if (owner.empty() || name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
  return number.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string formatIntentRecord(const IntentRecord& record) {
  std::string text = std::string(HEADING) + "\nnew " + record.newPath + "\ntarget " + record.target + "\n";
  for (const auto& [source, aside] : record.asides) text += "aside " + source + "\t" + aside + "\n";
  for (const auto& [from, to] : record.moves) text += "move " + from + "\t" + to + "\n";
  // A line older readers pass over.
  if (!record.change.empty() && usableChange(record.change)) text += "change " + record.change + "\n";
  return text + "end\n";
}

bool parseIntentRecord(const std::string& text, IntentRecord& record) {
  size_t pos = 0;
  bool heading = false;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) return false;  // torn: its last line is not whole
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t blank = line.find(' ');
    std::string word = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (!heading) {
      if (line != HEADING) return false;
      heading = true;
    } else if (word == "new") {
      record.newPath = rest;
    } else if (word == "target") {
      record.target = rest;
    } else if (word == "change") {
      record.change = rest;
    } else if ((word == "aside" && !takePair(rest, record.asides)) ||
               (word == "move" && !takePair(rest, record.moves))) {
      return false;
    } else if (line == "end") {
      return usablePath(record.newPath) && usablePath(record.target);
    }
  }
  return false;
}

std::string intentPathsProblem(const IntentRecord& record, const std::string& workDir,
                               const std::string& owner) {
  ZonePlace place = placeOf(workDir);
  if (!place.ok) return "its directory is no work directory";
  if (!usableChange(record.change)) return "its change text";
  if (!isWorkFile(record.newPath, workDir, owner, WORK_NEW)) return "new file " + record.newPath;
  if (!isMailName(outboundName(record.target, place))) return "target " + record.target;
  for (const auto& [source, aside] : record.asides) {
    if (!isMailName(outboundName(source, place))) return "source " + source;
    if (!isWorkFile(aside, workDir, owner, WORK_OLD)) return "put-aside name " + aside;
  }
  for (const auto& [from, to] : record.moves)
    if (!isMailName(outboundName(from, place)) || !isMailName(outboundName(to, place)))
      return "rename " + from + " to " + to;
  return "";
}

std::string flagPathProblem(const std::string& flagPath, const std::string& workDir) {
  ZonePlace place = placeOf(workDir);
  std::string name = place.ok ? outboundName(flagPath, place) : "";
  if (!hasOutboundShape(name) || !core::equalsIgnoringCase(extensionOf(name), "bsy"))
    return "busy flag " + flagPath;
  return "";
}

std::string symlinkedComponent(const std::string& path, const std::string& workDir) {
  ZonePlace place = placeOf(workDir);
  if (!place.ok || path.compare(0, place.parent.size(), place.parent) != 0) return path;
  std::vector<std::string> parts = split(path.substr(place.parent.size()));
  std::string dir = place.parent;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    dir += parts[i];
    // The record's own zone directory is the configured one, reached as configured.
    bool configured = i == 0 && parts[0] == place.zone;
    if (!configured && platform::entryStatus(dir).kind != platform::EntryKind::DIRECTORY)
      return dir + " is a symlink or no directory";
    dir += "/";
  }
  return "";
}

std::string untrustedEntry(const std::string& path, bool directory) {
  std::string bare = path;
  if (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  platform::EntryStatus status = platform::entryStatus(bare);
  platform::EntryKind wanted = directory ? platform::EntryKind::DIRECTORY : platform::EntryKind::REGULAR;
  if (status.kind != wanted) return bare + " is no " + (directory ? "directory" : "regular file");
  if (status.ownerId != platform::runningUserId()) return bare + " belongs to another user";
  if (status.mode & 022) return bare + " may be written by others";
  return "";
}

}  // namespace talmir::outbound
