#include "packets/packet_rewrite.h"

#include <algorithm>

#include "core/system_error.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/leftovers.h"

namespace talmir::packets {

namespace {

constexpr size_t COPY_BLOCK_SIZE = 1 << 20;
constexpr char END_MARKER[PACKET_END_SIZE] = {0, 0};

struct Copier {
  const ByteSource& source;
  const ByteSink& sink;
  std::vector<char> buffer = std::vector<char>(std::min<uint64_t>(COPY_BLOCK_SIZE, source.size + 1));

  bool copy(uint64_t from, uint64_t to) {
    while (from < to) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), to - from));
      size_t got = 0;
      if (!source.readAt(from, buffer.data(), want, got) || got != want || !sink(buffer.data(), got))
        return false;
      from += got;
    }
    return true;
  }
};

bool keptAny(const std::vector<bool>& remove) {
  return std::find(remove.begin(), remove.end(), false) != remove.end();
}

}  // namespace

bool writePacketWithout(const ByteSource& source, const PacketIndex& index, const std::vector<bool>& remove,
                        const ByteSink& sink) {
  if (remove.size() != index.messages.size() || source.size != index.size) return false;
  Copier copier{source, sink};
  // Runs of kept messages are copied in one go.
  uint64_t runStart = 0, runEnd = PACKET_HEADER_SIZE;
  bool endsInsideKept = false;
  for (size_t i = 0; i < index.messages.size(); ++i) {
    if (remove[i]) continue;
    const MessageEntry& m = index.messages[i];
    if (m.offset != runEnd) {
      if (!copier.copy(runStart, runEnd)) return false;
      runStart = m.offset;
    }
    runEnd = m.offset + m.size;
    endsInsideKept = !m.complete;
  }
  if (!copier.copy(runStart, runEnd)) return false;
  if (endsInsideKept) return true;
  if (index.end == PacketEnd::MARKER) return copier.copy(index.endOffset, index.size);
  return sink(END_MARKER, sizeof END_MARKER);
}

std::string rewriteNameFor(const std::string& path) {
  const std::string stem = path.substr(0, path.size() - std::min<size_t>(3, path.size()));
  return stem + (platform::PACKET_REWRITE_MARK + 1) + std::to_string(platform::currentProcessId());
}

int deleteMessages(const OpenPacket& packet, const PacketIndex& index, const std::vector<bool>& remove) {
  if (!unchangedSinceOpened(packet)) return REWRITE_CHANGED;
  if (!keptAny(remove)) {
    if (platform::removeFile(packet.path)) return REWRITE_REMOVED;
    core::noteSystemError(core::systemErrorText("Cannot remove", packet.path));
    return REWRITE_FAILED;
  }
  const std::string temporary = rewriteNameFor(packet.path);
  // A leftover of an earlier crash, or anything else under our name, goes first.
  platform::removeFile(temporary);
  platform::FileHandle out;
  if (!platform::openFile(out, temporary, platform::OpenMode::CREATE_NEW)) {
    core::noteSystemError(core::systemErrorText("Cannot create", temporary));
    return REWRITE_FAILED;
  }
  uint64_t written = 0;
  ByteSink sink = [&](const void* data, size_t size) {
    bool ok = platform::writeAt(out, written, data, size);
    written += size;
    return ok;
  };
  bool ok = writePacketWithout(sourceOf(packet), index, remove, sink) && platform::syncFile(out);
  if (!ok) core::noteSystemError(core::systemErrorText("Cannot write", temporary));
  platform::closeFile(out);
  // Checked again last: a change made while we wrote must not be lost either.
  int result = !ok ? REWRITE_FAILED : !unchangedSinceOpened(packet) ? REWRITE_CHANGED : REWRITE_DONE;
  if (result == REWRITE_DONE && !platform::replaceFile(temporary, packet.path)) {
    core::noteSystemError(core::systemErrorText("Cannot rename " + temporary + " to", packet.path));
    result = REWRITE_FAILED;
  }
  if (result != REWRITE_DONE) platform::removeFile(temporary);
  return result;
}

}  // namespace talmir::packets
