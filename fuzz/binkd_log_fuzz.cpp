// binkd's log as it may come, garbage included: every line goes through the
// converter, its status lines through the session parser, and what comes out
// must be status lines the rest of the program can take: short, plain, with
// a time stamp at offset 2, on a mailer line that exists, with the lines'
// bookkeeping in order.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "binkd/line_converter.h"
#include "binkd/log_line.h"
#include "monitor/session_parser.h"

using namespace talmir;

namespace {

constexpr size_t SLOTS = 2;  // few, so that sessions also find none free

void checkEvent(const binkd::StatusEvent& event) {
  const std::string& line = event.line;
  if (line.size() < 24 || line.size() > 23 + 200 + 1 || line.back() != '\n') __builtin_trap();
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) < 0x20) __builtin_trap();
  if (!binkd::parseStamp(std::string_view(line).substr(binkd::STAMP_AT, binkd::STAMP_LENGTH)))
    __builtin_trap();
  if (event.slot != binkd::NO_SLOT && event.slot >= SLOTS) __builtin_trap();
}

void checkConverter(const binkd::LineConverter& c) {
  if (c.sessions.size() > binkd::OPEN_SESSIONS_MAX || c.slotBusy.size() != SLOTS) __builtin_trap();
  std::set<size_t> slots;
  std::set<uint32_t> pids;
  for (const auto& s : c.sessions) {
    if (s.sends.size() > binkd::PENDING_SENDS_MAX || !pids.insert(s.pid).second) __builtin_trap();
    if (s.slot == binkd::NO_SLOT) continue;
    if (s.slot >= SLOTS || !c.slotBusy[s.slot] || !slots.insert(s.slot).second) __builtin_trap();
  }
  size_t busy = 0;
  for (bool b : c.slotBusy) busy += b;
  if (busy != slots.size()) __builtin_trap();
}

void checkRecord(const history::SessionRecord& r) {
  if (r.duration.size() > history::SESSION_DURATION_MAX || r.timeStamp.size() != binkd::STAMP_LENGTH)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  binkd::LineConverter converter;
  binkd::resetConverter(converter, SLOTS);
  std::map<uint32_t, monitor::LiveState> parsers;
  std::vector<binkd::StatusEvent> events;
  uint64_t at = 0;
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    events.clear();
    binkd::convertLine(converter, line, at, events);
    at += line.size() + 1;
    for (const auto& event : events) {
      checkEvent(event);
      auto outcome = monitor::parseStatusLine(parsers[event.pid], event.line, 0);
      if (outcome.ended) checkRecord(*outcome.ended);
    }
    checkConverter(converter);
  }
  return 0;
}
