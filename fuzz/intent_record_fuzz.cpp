// The intent record reader and its path checks on arbitrary bytes: a record
// read is written back the same; a record whose paths are accepted names
// only work files of its maker in its work directory and outbound names in
// zone directories beside it, without "." or ".." components, and a change
// text fit for the log.
#include <cstddef>
#include <cstdint>
#include <string>

#include "outbound/intent_record.h"

namespace {

constexpr const char* PARENT = "/srv/ftn/";
constexpr const char* WORK_DIR = "/srv/ftn/out/.talmir/";
constexpr const char* OWNER = "12-34-ab-host";

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool startsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// Below PARENT, two or three plain components.
bool insideOutbound(const std::string& path) {
  if (!startsWith(path, PARENT)) return false;
  std::string rest = path.substr(std::string(PARENT).size()) + "/";
  int parts = 0;
  for (size_t pos = 0, slash; (slash = rest.find('/', pos)) != std::string::npos; pos = slash + 1) {
    std::string part = rest.substr(pos, slash - pos);
    if (part.empty() || part == "." || part == "..") return false;
    ++parts;
  }
  return parts == 2 || parts == 3;
}

bool ownWorkFile(const std::string& path) {
  return startsWith(path, std::string(WORK_DIR) + OWNER + "_") &&
         path.find('/', std::string(WORK_DIR).size()) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir::outbound;
  std::string text(reinterpret_cast<const char*>(data), size);
  IntentRecord record;
  if (!parseIntentRecord(text, record)) return 0;
  IntentRecord again;
  check(parseIntentRecord(formatIntentRecord(record), again));
  check(again.newPath == record.newPath && again.target == record.target && again.asides == record.asides &&
        again.moves == record.moves);
  if (!intentPathsProblem(record, WORK_DIR, OWNER).empty()) return 0;
  // Its change text goes into the log: one line of printable text, kept as read.
  check(again.change == record.change && record.change.size() <= INTENT_CHANGE_MAX);
  for (char c : record.change) check(c >= 0x20 && c <= 0x7E);
  check(ownWorkFile(record.newPath));
  check(insideOutbound(record.target));
  for (const auto& [source, aside] : record.asides) check(insideOutbound(source) && ownWorkFile(aside));
  for (const auto& [from, to] : record.moves) check(insideOutbound(from) && insideOutbound(to));
  return 0;
}
