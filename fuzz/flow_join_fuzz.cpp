// Joining two flow files (or request lists) on arbitrary contents: the
// target keeps every line it had, in order; every line of the source is
// afterwards there exactly once by its key (a line marked "~" counts only
// against lines also sent); nothing is left in the work directory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "outbound/file_ops.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool isMarker(char c) { return c == '^' || c == '#' || c == '~' || c == '!' || c == '@'; }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// "u:" + key for a line not sent yet, "s:" + key for one sent.
std::string keyOf(const std::string& line) {
  bool sent = !line.empty() && line[0] == '~';
  std::string key = !line.empty() && isMarker(line[0]) ? line.substr(1) : line;
  return (sent ? "s:" : "u:") + key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  if (split == std::string::npos || input.find('\0', split + 1) != std::string::npos) return 0;
  std::string targetText = input.substr(0, split), sourceText = input.substr(split + 1);
  std::string dir = fuzzing::scratchDirectory() + "out/";
  std::filesystem::create_directories(dir);
  std::string target = dir + "01c20010.hlo", source = dir + "01c20010.clo";
  fuzzing::writeBytes(target, targetText);
  fuzzing::writeBytes(source, sourceText);

  int result = outbound::moveOrMergeFile(source, target);
  std::string after;
  check(fuzzing::readBytes(target, after));
  check(std::filesystem::is_empty(dir + ".talmir") || !std::filesystem::exists(dir + ".talmir"));
  if (targetText.empty() || sourceText.empty()) {
    check(after == (targetText.empty() ? sourceText : targetText));
    return 0;
  }
  check(result == outbound::MERGE_JOINED);
  check(!std::filesystem::exists(source));
  // The target's own bytes first, whole (a last line without its end gets one).
  check(after.compare(0, targetText.size(), targetText) == 0);
  std::map<std::string, int> had, now;
  for (const auto& line : linesOf(targetText)) ++had[keyOf(line)];
  for (const auto& line : linesOf(after)) ++now[keyOf(line)];
  for (const auto& line : linesOf(sourceText)) {
    if (line.empty()) continue;
    std::string key = keyOf(line);
    bool coveredUnsent = now["u:" + key.substr(2)] > 0;
    check(now[key] > 0 || (key[0] == 's' && coveredUnsent));  // nothing lost
    check(now[key] <= std::max(had[key], 1));                 // nothing doubled
  }
  std::filesystem::remove(target);
  return 0;
}
