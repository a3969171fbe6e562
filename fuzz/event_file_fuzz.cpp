// The event file reader on arbitrary text, and the writer on what it read:
// every schedule read keeps its fields within bounds, no command line holds
// a line break or is longer than a line may be (an over-long line is skipped
// whole, never run in pieces); a file the writer produced reads back to the
// same schedules, so writing them again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log.h"
#include "scheduler/event_file.h"
#include "scheduler/schedule.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::vector<talmir::scheduler::Schedule> readText(const std::string& text) {
  if (text.empty()) return {};
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!file) __builtin_trap();
  auto schedules = talmir::scheduler::readSchedules(file);
  std::fclose(file);
  return schedules;
}

void checkBounds(const std::vector<talmir::scheduler::Schedule>& schedules) {
  using namespace talmir::scheduler;
  for (const auto& schedule : schedules) {
    check(schedule.name.size() <= SCHEDULE_NAME_MAX);
    check(schedule.condition.size() <= SCHEDULE_CONDITION_MAX);
    check(commandTextBytes(schedule) <= SCHEDULE_TEXT_MAX);
    for (const auto& line : schedule.commands) {
      check(line.size() <= 254);
      check(line.find_first_of("\r\n") == std::string::npos);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using talmir::scheduler::eventFileBody;
  talmir::core::logSettings = {};
  auto read = readText(std::string(reinterpret_cast<const char*>(data), size));
  checkBounds(read);
  std::string once = eventFileBody(read);
  check(eventFileBody(readText(once)) == once);
  return 0;
}
