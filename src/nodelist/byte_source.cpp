#include "nodelist/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/file_handle.h"

namespace talmir::nodelist {

ByteSource fileSource(const platform::FileHandle& file) {
  return {[&file](uint64_t offset, uint8_t* buffer, size_t size) {
    size_t got = 0;
    return platform::readAt(file, offset, buffer, size, got) ? got : 0;
  }};
}

ByteSource memorySource(std::string_view bytes) {
  return {[bytes](uint64_t offset, uint8_t* buffer, size_t size) -> size_t {
    if (offset >= bytes.size()) return 0;
    size_t n = std::min<uint64_t>(size, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  }};
}

ByteSource rangeSource(const ByteSource& whole, uint64_t offset, uint64_t size) {
  return {[&whole, offset, size](uint64_t at, uint8_t* buffer, size_t wanted) -> size_t {
    if (at >= size) return 0;
    return whole.read(offset + at, buffer, size_t(std::min<uint64_t>(wanted, size - at)));
  }};
}

bool readExactly(const ByteSource& source, uint64_t offset, uint8_t* buffer, size_t size) {
  return source.read(offset, buffer, size) == size;
}

}  // namespace talmir::nodelist
