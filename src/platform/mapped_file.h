// A whole file mapped read-only into memory: large inputs (a nodelist) are
// read without copying them into the heap.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talmir::platform {

// Unmaps the file when it goes out of scope.
struct MappedFile {
  const char* data = nullptr;
  size_t size = 0;
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  ~MappedFile();
  std::string_view text() const { return {data, size}; }
};

// Maps a regular file; false when it cannot be opened or mapped. An empty
// file maps to an empty text.
bool mapFile(const std::string& path, MappedFile& file);
void unmapFile(MappedFile& file);

}  // namespace talmir::platform
