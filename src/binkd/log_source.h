// A file of binkd's log as its lines are read: the log itself, or a rotated
// one, which logrotate may have compressed with gzip. A compressed file is
// known by its first bytes, not by its name, and read through zlib; offsets
// count its uncompressed bytes, so a file compressed after it was read in
// part is read on from the same place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_handle.h"

namespace talmir::binkd {

struct GzipReader;

struct LogSource {
  platform::FileHandle file;
  std::unique_ptr<GzipReader, void (*)(GzipReader*)> gzip{nullptr, nullptr};
  std::string path;

  bool isOpen() const { return file.isOpen(); }
  bool compressed() const { return gzip != nullptr; }
};

// Opens the file at `path` (a symlink is not followed) and finds out whether
// it is compressed.
bool openLogSource(LogSource& source, const std::string& path);
void closeLogSource(LogSource& source);

// Reads up to `size` bytes at `offset`. A compressed file is read forwards;
// an offset behind the last read starts it again from its beginning.
bool readSource(LogSource& source, uint64_t offset, char* buffer, size_t size, size_t& got);

// The bytes the file holds (uncompressed); a compressed file is read through
// once to learn it.
bool sourceSize(LogSource& source, uint64_t& size);

}  // namespace talmir::binkd
