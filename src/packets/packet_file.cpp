#include "packets/packet_file.h"

#include "core/result_codes.h"
#include "core/system_error.h"
#include "platform/files.h"

namespace talmir::packets {

int openPacket(const std::string& path, OpenPacket& packet) {
  packet.path = path;
  // A device or pipe under a packet's name is no packet.
  if (!platform::isRegularFile(path) || !platform::openFile(packet.file, path, platform::OpenMode::READ) ||
      !platform::fileSize(packet.file, packet.size) ||
      !platform::modificationTime(packet.file, packet.modifiedSeconds, packet.modifiedNanoseconds)) {
    core::noteSystemError(platform::isRegularFile(path) || !platform::pathExists(path)
                              ? core::systemErrorText("Cannot read", path)
                              : "Cannot read " + path + ": it is no regular file");
    return core::RC_FILE_PROBLEM;
  }
  return core::RC_OK;
}

ByteSource sourceOf(const OpenPacket& packet) { return fileSource(packet.file, packet.size); }

bool unchangedSinceOpened(const OpenPacket& packet) {
  platform::PathStatus status = platform::pathStatus(packet.path);
  return status.outcome == platform::StatOutcome::FOUND && !status.isDirectory &&
         status.size == packet.size && status.modifiedSeconds == packet.modifiedSeconds &&
         status.modifiedNanoseconds == packet.modifiedNanoseconds;
}

}  // namespace talmir::packets
