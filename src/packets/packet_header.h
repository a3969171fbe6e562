// The 58-byte header of a FidoNet packet: type 2, and type 2+ with its
// capability word, points and the auxiliary net of a point's packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ftn/address.h"

namespace talmir::packets {

constexpr size_t PACKET_HEADER_SIZE = 58;
constexpr size_t PACKET_END_SIZE = 2;

struct PacketHeader {
  ftn::FtnAddress from;  // FORM_4D for a type 2+ header, else FORM_3D
  ftn::FtnAddress to;
  uint16_t year = 0;
  uint16_t month = 0;  // 0 to 11, as stored
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  bool hasPassword = false;  // never kept: only whether one is there
  bool typeTwoPlus = false;
};

// `bytes` holds PACKET_HEADER_SIZE bytes.
PacketHeader parsePacketHeader(const uint8_t* bytes);

// "Packet from 2:450/100 to 2:450/16"; with a type 2+ header the points too.
std::string packetFromLine(const PacketHeader& header);
// "Created:    16.12.2026, 21:30:00" (the month shown from 1).
std::string packetCreatedLine(const PacketHeader& header);

}  // namespace talmir::packets
