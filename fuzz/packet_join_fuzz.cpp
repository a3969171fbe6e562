// Joining two packets on arbitrary contents: when both are whole (a 58-byte
// header and the 2-byte end marker) the result is exactly the target without
// its end marker, the source's messages, one end marker, and the source is
// gone; otherwise both stay as they were. Nothing is left in the work directory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_files.h"
#include "outbound/file_ops.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool whole(const std::string& packet) {
  return packet.size() >= 60 && packet[packet.size() - 1] == 0 && packet[packet.size() - 2] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir;
  if (size < 2) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  // The first two bytes choose where the input is split and whether the end markers are added.
  size_t split = std::min<size_t>(static_cast<uint8_t>(input[0]) * 4, input.size() - 2);
  bool ends = input[1] & 1;
  std::string targetText = input.substr(2, split), sourceText = input.substr(2 + split);
  if (ends) {
    targetText += std::string(2, '\0');
    sourceText += std::string(2, '\0');
  }
  std::string dir = fuzzing::scratchDirectory() + "out/";
  std::filesystem::create_directories(dir);
  std::string target = dir + "01c20010.cut", source = dir + "01c20010.hut";
  fuzzing::writeBytes(target, targetText);
  fuzzing::writeBytes(source, sourceText);

  int result = outbound::moveOrMergeFile(source, target);
  std::string after, sourceAfter;
  check(fuzzing::readBytes(target, after));
  check(std::filesystem::is_empty(dir + ".talmir") || !std::filesystem::exists(dir + ".talmir"));
  if (targetText.empty() || sourceText.empty()) {
    check(after == (targetText.empty() ? sourceText : targetText));
  } else if (whole(targetText) && whole(sourceText)) {
    check(result == outbound::MERGE_JOINED && !std::filesystem::exists(source));
    check(after == targetText.substr(0, targetText.size() - 2) + sourceText.substr(58));
  } else {
    check(result == outbound::MERGE_NOT_JOINED);
    check(after == targetText && fuzzing::readBytes(source, sourceAfter) && sourceAfter == sourceText);
  }
  std::filesystem::remove(target);
  std::filesystem::remove(source);
  return 0;
}
