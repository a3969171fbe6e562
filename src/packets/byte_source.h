// Where packet bytes come from: an open file, or memory (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace talmir::platform {
struct FileHandle;
}

namespace talmir::packets {

struct ByteSource {
  uint64_t size = 0;
  // Reads up to `count` bytes at `offset`; `got` is what was read (less only at the end).
  std::function<bool(uint64_t offset, void* buffer, size_t count, size_t& got)> readAt;
};

// The file must stay open while the source is used.
ByteSource fileSource(const platform::FileHandle& file, uint64_t size);
// The bytes must outlive the source.
ByteSource memorySource(std::string_view bytes);

}  // namespace talmir::packets
