// The event file reader on arbitrary text, and the writer on what it read:
// a file the writer produced reads back to the same schedules, so writing
// them again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scheduler/event_file.h"

namespace {

std::vector<talmir::scheduler::Schedule> readText(const std::string& text) {
  if (text.empty()) return {};
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!file) __builtin_trap();
  auto schedules = talmir::scheduler::readSchedules(file);
  std::fclose(file);
  return schedules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using talmir::scheduler::eventFileBody;
  std::string once = eventFileBody(readText(std::string(reinterpret_cast<const char*>(data), size)));
  if (eventFileBody(readText(once)) != once) __builtin_trap();
  return 0;
}
