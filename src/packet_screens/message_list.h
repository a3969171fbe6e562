// The rows of a packet's message list.
#pragma once

#include <string>

#include "charset/codepages.h"
#include "packets/packet_index.h"
#include "ui/list_selector.h"

namespace talmir::packets {

constexpr const char* MESSAGE_LIST_TITLE =
    "\xC4\xC4\xC4\xC4\xC4 FROM "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 TO "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 SUBJECT "
    "\xC4\xC4\xC4\xC4\xC4";
// The title of a list of echomail: the area comes first.
constexpr const char* ECHO_LIST_TITLE =
    "\xC4\xC4\xC4 AREA \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 FROM "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 TO "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 SUBJECT "
    "\xC4\xC4\xC4\xC4\xC4";

// The columns of the list's fields in a row of `width` columns. Netmail: the
// number, from-user and to-user in 20 each, the subject in the rest (28 on an
// 80-column screen). Echomail gives the area (from the text's "AREA:" line,
// as wide as the longest, up to 20) a column after the number; the names
// give up five columns each where the subject would have fewer than 20.
struct ListColumns {
  int area = 0;  // 0: no area column
  int name = 20;
  int subject = 28;
};
ListColumns listColumns(const PacketIndex& index, int width);

// "000 Joe Sysop            Ann Point            Subject                     ":
// the number from 0 (three digits at least), then each field in the
// message's character set (else `fallback`), cut or filled with blanks to
// its column.
std::string messageRowText(size_t number, const PacketIndex& index, const MessageEntry& message,
                           const ListColumns& columns, charset::Charset fallback);

// One row per message, each with `open` as its action, for a list whose
// text is `width` columns wide.
ui::ListItems messageListRows(const PacketIndex& index, int width, charset::Charset fallback,
                              const ui::ListAction& open);

}  // namespace talmir::packets
