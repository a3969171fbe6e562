// binkd's log as it may come, garbage included: every line goes through the
// converter, its events are applied to a session per process and shown as
// the pipe view shows them; what comes out must be events the rest of the
// program can take (a stamp that parses, a mailer line that exists, names
// carried whole), plain short lines, and the lines' bookkeeping in order.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "binkd/line_converter.h"
#include "binkd/log_line.h"
#include "history/status_line.h"
#include "monitor/event_text.h"
#include "monitor/session_update.h"

using namespace talmir;

namespace {

constexpr size_t SLOTS = 2;  // few, so that sessions also find none free

void checkEvent(const binkd::BinkdEvent& event, std::string_view input) {
  if (!binkd::parseStamp(event.event.stamp)) __builtin_trap();
  if (event.slot != binkd::NO_SLOT && event.slot >= SLOTS) __builtin_trap();
  // A file's name is a piece of the log, never made up.
  if (const auto* begun = std::get_if<monitor::TransferBegun>(&event.event.event))
    if (input.find(begun->file.name) == std::string_view::npos) __builtin_trap();
  const std::string line = monitor::eventStatusLine(event.event, binkd::STATUS_SOURCE);
  if (line.size() <= history::STATUS_TEXT_AT ||
      line.size() > history::STATUS_TEXT_AT + history::STATUS_TEXT_MAX + 1 || line.back() != '\n')
    __builtin_trap();
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) < 0x20) __builtin_trap();
  if (history::statusStamp(line) != event.event.stamp) __builtin_trap();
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

void checkSession(const monitor::LiveState& s) {
  if (s.sendName.size() > monitor::TRANSFER_NAME_MAX || s.receiveName.size() > monitor::TRANSFER_NAME_MAX)
    __builtin_trap();
}

void checkRecord(const history::SessionRecord& r) {
  if (r.duration.size() > history::SESSION_DURATION_MAX || r.timeStamp.size() != history::STATUS_STAMP_LENGTH)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  std::string_view input = whole;
  binkd::LineConverter converter;
  binkd::resetConverter(converter, SLOTS);
  std::map<uint32_t, monitor::LiveState> sessions;
  std::vector<binkd::BinkdEvent> events;
  uint64_t at = 0;
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    events.clear();
    binkd::convertLine(converter, line, at, events);
    at += line.size() + 1;
    for (const auto& event : events) {
      checkEvent(event, whole);
      auto& session = sessions[event.pid];
      auto change = monitor::applyEvent(session, event.event, 0);
      if (change.ended) checkRecord(*change.ended);
      checkSession(session);
    }
    checkConverter(converter);
  }
  return 0;
}
