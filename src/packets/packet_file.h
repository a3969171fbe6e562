// A packet file held open while it is shown, and the check that nobody
// changed it before it is rewritten.
#pragma once

#include <cstdint>
#include <string>

#include "packets/byte_source.h"
#include "platform/file_handle.h"

namespace talmir::packets {

struct OpenPacket {
  std::string path;
  platform::FileHandle file;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};

// core::RC_OK, or core::RC_FILE_PROBLEM when it is no regular file or cannot be opened.
int openPacket(const std::string& path, OpenPacket& packet);
ByteSource sourceOf(const OpenPacket& packet);
// True while the name still shows the file as it was opened (size and time).
bool unchangedSinceOpened(const OpenPacket& packet);

}  // namespace talmir::packets
