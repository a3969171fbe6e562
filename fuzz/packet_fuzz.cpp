// The packet reader on arbitrary bytes: every block size gives the same
// index (areas and character sets included), nothing is read outside the
// data, and a packet written without some messages reads back as exactly the
// kept ones.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packets/message_wrap.h"
#include "packets/packet_index.h"
#include "packets/packet_rewrite.h"

using namespace talmir::packets;

namespace {

bool sameMessage(const PacketIndex& ia, const MessageEntry& a, const PacketIndex& ib, const MessageEntry& b) {
  for (HeaderText which : {DATE_TEXT, TO_USER_TEXT, FROM_USER_TEXT, SUBJECT_TEXT, AREA_TEXT})
    if (headerText(ia, a, which) != headerText(ib, b, which)) return false;
  return a.size == b.size && a.complete == b.complete && a.charset == b.charset;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ByteSource source = memorySource(bytes);
  PacketIndex index;
  if (indexPacket(source, index) != INDEX_OK) return 0;
  PacketIndex small;
  check(indexPacket(source, small, size % 17 + 1) == INDEX_OK);
  check(small.messages.size() == index.messages.size() && small.end == index.end);

  std::vector<bool> remove(index.messages.size());
  std::vector<const MessageEntry*> kept;
  for (size_t i = 0; i < index.messages.size(); ++i) {
    const MessageEntry& m = index.messages[i];
    check(sameMessage(index, m, small, small.messages[i]) && m.offset + m.size <= size);
    std::string text;
    check(readMessageText(source, m, text));
    (void)wrapMessageText(talmir::charset::decodeText(text, charsetOf(m, talmir::charset::Charset::CP437)),
                          static_cast<int>(i % 80));
    remove[i] = (data[i % size] & 1) != 0;
    if (!remove[i]) kept.push_back(&m);
  }

  std::string out;
  check(writePacketWithout(source, index, remove, [&](const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
    return true;
  }));
  PacketIndex again;
  check(indexPacket(memorySource(out), again) == INDEX_OK);
  check(again.messages.size() == kept.size());
  for (size_t i = 0; i < kept.size(); ++i) check(sameMessage(again, again.messages[i], index, *kept[i]));
  return 0;
}
