#include "packets/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/file_handle.h"

namespace talmir::packets {

ByteSource fileSource(const platform::FileHandle& file, uint64_t size) {
  ByteSource source;
  source.size = size;
  source.readAt = [&file](uint64_t offset, void* buffer, size_t count, size_t& got) {
    return platform::readAt(file, offset, buffer, count, got);
  };
  return source;
}

ByteSource memorySource(std::string_view bytes) {
  ByteSource source;
  source.size = bytes.size();
  source.readAt = [bytes](uint64_t offset, void* buffer, size_t count, size_t& got) {
    got = 0;
    if (offset >= bytes.size()) return true;
    got = static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - offset));
    std::memcpy(buffer, bytes.data() + offset, got);
    return true;
  };
  return source;
}

}  // namespace talmir::packets
