// Random access to the bytes of an open file or of a buffer, so that the
// index and user-list readers work alike on files and, in fuzzing, on memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace talmir::platform {
struct FileHandle;
}

namespace talmir::nodelist {

struct ByteSource {
  // Fills buffer from offset; answers the bytes read, fewer at the end or on an error.
  std::function<size_t(uint64_t offset, uint8_t* buffer, size_t size)> read;
};

// The file must stay open while the source is used.
ByteSource fileSource(const platform::FileHandle& file);
// The bytes must outlive the source.
ByteSource memorySource(std::string_view bytes);

// The bytes [offset, offset + size) of another source, read as from 0;
// `whole` must outlive it.
ByteSource rangeSource(const ByteSource& whole, uint64_t offset, uint64_t size);

// Reads exactly size bytes; false when fewer are there.
bool readExactly(const ByteSource& source, uint64_t offset, uint8_t* buffer, size_t size);

}  // namespace talmir::nodelist
