#include "packets/packet_header.h"

#include <cstdio>

namespace talmir::packets {

namespace {

uint16_t word(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Type 2+: bit 0 of the capability word at 44, confirmed by its
// byte-swapped copy at 40 (a plain type 2 header has fill there).
bool isTypeTwoPlus(const uint8_t* bytes) {
  uint16_t capability = word(bytes, 44);
  uint16_t copy = word(bytes, 40);
  uint16_t swapped = static_cast<uint16_t>((copy >> 8) | (copy << 8));
  return (capability & 1) != 0 && capability == swapped;
}

// A 2+ header repeats the zones at 46 and 48; the older fields at 34 and 36
// are left 0 by some programs.
uint16_t zoneAt(const uint8_t* bytes, size_t oldOffset, size_t newOffset, bool twoPlus) {
  uint16_t zone = word(bytes, oldOffset);
  return zone == 0 && twoPlus ? word(bytes, newOffset) : zone;
}

std::string formatted(const ftn::FtnAddress& a) {
  char text[48];
  if (a.form == ftn::FORM_4D)
    std::snprintf(text, sizeof text, "%u:%u/%u.%u", a.zone, a.net, a.node, a.point);
  else
    std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
  return text;
}

}  // namespace

PacketHeader parsePacketHeader(const uint8_t* bytes) {
  PacketHeader h;
  h.typeTwoPlus = isTypeTwoPlus(bytes);
  h.from = {zoneAt(bytes, 34, 46, h.typeTwoPlus), word(bytes, 20), word(bytes, 0), 0, ftn::FORM_3D};
  h.to = {zoneAt(bytes, 36, 48, h.typeTwoPlus), word(bytes, 22), word(bytes, 2), 0, ftn::FORM_3D};
  if (h.typeTwoPlus) {
    h.from.point = word(bytes, 50);
    h.to.point = word(bytes, 52);
    h.from.form = h.to.form = ftn::FORM_4D;
    // A point's packet carries net -1; its boss's net is in the auxiliary net field.
    if (h.from.net == 0xFFFF && h.from.point != 0) h.from.net = word(bytes, 38);
  }
  h.year = word(bytes, 4);
  h.month = word(bytes, 6);
  h.day = word(bytes, 8);
  h.hour = word(bytes, 10);
  h.minute = word(bytes, 12);
  h.second = word(bytes, 14);
  for (size_t i = 26; i < 34; ++i) h.hasPassword = h.hasPassword || bytes[i] != 0;
  return h;
}

std::string packetFromLine(const PacketHeader& header) {
  return "Packet from " + formatted(header.from) + " to " + formatted(header.to);
}

std::string packetCreatedLine(const PacketHeader& h) {
  char text[80];
  std::snprintf(text, sizeof text, "Created:    %02u.%02u.%02u, %02u:%02u:%02u", h.day, h.month + 1u, h.year,
                h.hour, h.minute, h.second);
  return text;
}

}  // namespace talmir::packets
