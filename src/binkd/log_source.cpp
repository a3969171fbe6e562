#include "binkd/log_source.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace talmir::binkd {

namespace {

constexpr size_t GZIP_BLOCK = 65536;
constexpr unsigned char GZIP_MAGIC[2] = {0x1f, 0x8b};

}  // namespace

// An inflate stream over the file, from its start to where it was read. It
// always inflates whole blocks into its own buffer, so that a file read
// again from its start (an offset behind the block) gives the same bytes
// also where broken data ends it: zlib says how far broken data goes only
// as far as the calls it was given.
struct GzipReader {
  z_stream stream{};
  std::vector<unsigned char> input = std::vector<unsigned char>(GZIP_BLOCK);
  std::vector<unsigned char> output = std::vector<unsigned char>(GZIP_BLOCK);
  uint64_t inputAt = 0;      // of the compressed file
  uint64_t outputStart = 0;  // the uncompressed offset of output[0]
  size_t outputLength = 0;
  bool ended = false;  // the last member is done, or the data is broken
  bool known = false;
  uint64_t total = 0;  // the uncompressed size, once known
};

namespace {

void freeGzip(GzipReader* reader) {
  inflateEnd(&reader->stream);
  delete reader;
}

bool restart(GzipReader& g) {
  g.inputAt = g.outputStart = 0;
  g.outputLength = 0;
  g.ended = false;
  g.stream.next_in = nullptr;
  g.stream.avail_in = 0;
  return inflateReset(&g.stream) == Z_OK;
}

// The next block of uncompressed bytes; a block shorter than the buffer only
// at the end of the data. Data that cannot be inflated ends the file there.
void inflateBlock(const platform::FileHandle& file, GzipReader& g) {
  g.outputStart += g.outputLength;
  size_t made = 0;
  while (made < g.output.size() && !g.ended) {
    if (g.stream.avail_in == 0) {
      size_t got = 0;
      if (!platform::readAt(file, g.inputAt, g.input.data(), g.input.size(), got) || got == 0) {
        g.ended = true;
        break;
      }
      g.inputAt += got;
      g.stream.next_in = g.input.data();
      g.stream.avail_in = static_cast<uInt>(got);
    }
    g.stream.next_out = g.output.data() + made;
    g.stream.avail_out = static_cast<uInt>(g.output.size() - made);
    int result = inflate(&g.stream, Z_NO_FLUSH);
    made = g.output.size() - g.stream.avail_out;
    if (result == Z_STREAM_END) {
      // gzip allows members one after the other.
      if (inflateReset(&g.stream) != Z_OK) g.ended = true;
    } else if (result != Z_OK && (result != Z_BUF_ERROR || g.stream.avail_in != 0)) {
      g.ended = true;
    }
  }
  g.outputLength = made;
  if (g.ended && !g.known) {
    g.known = true;
    g.total = g.outputStart + made;
  }
}

bool isGzip(const platform::FileHandle& file) {
  unsigned char head[2] = {};
  size_t got = 0;
  return platform::readAt(file, 0, head, sizeof head, got) && got == 2 && head[0] == GZIP_MAGIC[0] &&
         head[1] == GZIP_MAGIC[1];
}

}  // namespace

bool openLogSource(LogSource& source, const std::string& path) {
  closeLogSource(source);
  if (!platform::openFile(source.file, path, platform::OpenMode::READ)) return false;
  source.path = path;
  if (!isGzip(source.file)) return true;
  auto* reader = new GzipReader;
  // 16 + the window bits: gzip's header and trailer.
  if (inflateInit2(&reader->stream, 16 + MAX_WBITS) != Z_OK) {
    delete reader;
    closeLogSource(source);
    return false;
  }
  source.gzip = {reader, freeGzip};
  return true;
}

void closeLogSource(LogSource& source) {
  source.gzip.reset();
  platform::closeFile(source.file);
  source.path.clear();
}

bool readSource(LogSource& source, uint64_t offset, char* buffer, size_t size, size_t& got) {
  got = 0;
  if (!source.compressed()) return platform::readAt(source.file, offset, buffer, size, got);
  GzipReader& g = *source.gzip;
  if (offset < g.outputStart && !restart(g)) return false;
  while (offset >= g.outputStart + g.outputLength && !g.ended) inflateBlock(source.file, g);
  if (offset >= g.outputStart + g.outputLength) return true;  // the data ends before it
  size_t from = static_cast<size_t>(offset - g.outputStart);
  got = std::min(size, g.outputLength - from);
  std::memcpy(buffer, g.output.data() + from, got);
  return true;
}

bool sourceSize(LogSource& source, uint64_t& size) {
  if (!source.compressed()) return platform::fileSize(source.file, size);
  GzipReader& g = *source.gzip;
  // Each block moves on or ends the data, which makes the size known.
  while (!g.known) inflateBlock(source.file, g);
  size = g.total;
  return true;
}

}  // namespace talmir::binkd
