// A rotated binkd log as it may lie beside the log, plain or gzip, broken or
// not: reading it from any offset gives the same bytes as reading it whole,
// its size is what a whole reading gives, and its lines come in order, whole
// and without their line feeds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "binkd/log_reader.h"
#include "binkd/log_source.h"
#include "fuzz_files.h"

using namespace talmir;

namespace {

std::string readFrom(binkd::LogSource& source, uint64_t offset) {
  std::string bytes;
  char block[4096];
  for (;;) {
    size_t got = 0;
    if (!binkd::readSource(source, offset + bytes.size(), block, sizeof block, got) || got == 0) return bytes;
    bytes.append(block, got);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzing::scratchDirectory() + "binkd.2.gz";
  fuzzing::writeBytes(path, std::string(reinterpret_cast<const char*>(data), size));
  binkd::LogSource source;
  if (!binkd::openLogSource(source, path)) return 0;
  const std::string whole = readFrom(source, 0);
  uint64_t known = 0;
  if (!binkd::sourceSize(source, known) || known != whole.size()) __builtin_trap();
  // Backwards: the compressed reader starts again from the beginning.
  const uint64_t middle = whole.size() / 2;
  if (readFrom(source, middle) != std::string_view(whole).substr(middle)) __builtin_trap();
  uint64_t last = 0;
  bool first = true;
  uint64_t end = binkd::readLogLines(source, 0, UINT64_MAX, true, [&](std::string_view line, uint64_t at) {
    if ((!first && at <= last) || line.find('\n') != std::string_view::npos || line.size() > binkd::LOG_LINE_MAX)
      __builtin_trap();
    if (whole.compare(at, line.size(), line) != 0) __builtin_trap();
    first = false;
    last = at;
  });
  if (end > whole.size()) __builtin_trap();
  return 0;
}
