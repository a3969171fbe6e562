#include "outbound/packet_destination.h"

#include <cstring>

namespace talmir::outbound {

namespace {

uint16_t wordAt(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void putWord(uint8_t* bytes, size_t offset, unsigned value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool isTypeTwoPlus(const uint8_t* header) {
  uint16_t capability = wordAt(header, 44);
  uint16_t copy = wordAt(header, 40);
  return (capability & 1) != 0 && capability == static_cast<uint16_t>((copy >> 8) | (copy << 8));
}

}  // namespace

void setPacketDestination(uint8_t* header, const ftn::FtnAddress& to) {
  putWord(header, 2, to.node);
  putWord(header, 22, to.net);
  putWord(header, 36, to.zone);
  if (isTypeTwoPlus(header)) {
    putWord(header, 48, to.zone);
    putWord(header, 52, to.form == ftn::FORM_4D ? to.point : 0);
  }
  std::memset(header + 26, 0, 8);
}

}  // namespace talmir::outbound
