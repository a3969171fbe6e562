// Session events in the mailer's words, for the pipe view of a source that
// reports events rather than status lines (binkd): "Mailing (2:5020/1)",
// "ZSEND/32 00fa0002.hut > d28f4c19.pkt (372), 0 min.", "Sent-Z". The text is
// for people only; nothing parses it again.
#pragma once

#include <string>
#include <string_view>

#include "monitor/session_event.h"

namespace talmir::monitor {

constexpr size_t SHOWN_NAME_MAX = 40;  // a longer file name shows its end, where its extension is

std::string eventText(const SessionEvent& event);

// The whole status line of the event: its mark and stamp, `source`, its text.
std::string eventStatusLine(const LineEvent& event, std::string_view source);

}  // namespace talmir::monitor
