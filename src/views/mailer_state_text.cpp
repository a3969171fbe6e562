#include "views/mailer_state_text.h"

#include <cstdio>

#include "outbound/dir_cache.h"
#include "platform/clock.h"

namespace talmir::views {

namespace {

std::string dateTimeText(int64_t seconds) {
  platform::LocalDateTime t = platform::localDateTimeFromEpoch(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                t.second);
  return text;
}

std::string flagText(const outbound::BusyFlagLook& flag) {
  std::string name = outbound::namePart(flag.path);
  std::string who = flag.pid > 0 ? "process " + std::to_string(flag.pid) : "no process id";
  if (flag.ours) who = "TALMIR " + who;
  return "Busy flag " + name + ": " + who + (flag.stale ? ", which no longer runs (stale)" : "");
}

}  // namespace

MailerStateText mailerStateText(const outbound::MailerState& state, int64_t now) {
  MailerStateText text;
  if (state.holdUntil > now) text.hold = "Mailer holds its calls until " + dateTimeText(state.holdUntil);
  if (state.tries) {
    char line[160];
    std::snprintf(line, sizeof line, "Mailer's calls: %u failed, %u connected%s%.60s",
                  unsigned(state.tries->bad), unsigned(state.tries->ok),
                  state.tries->reason.empty() ? "" : "; last: ", state.tries->reason.c_str());
    text.calls = line;
  }
  for (const auto& flag : state.flags) {
    if (flag.mine) continue;
    if (!text.flags.empty()) text.flags += "; ";
    text.flags += flagText(flag);
    text.staleFlag = text.staleFlag || flag.stale;
  }
  return text;
}

}  // namespace talmir::views
