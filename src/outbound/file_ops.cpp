#include "outbound/file_ops.h"

#include <unordered_set>

#include "core/log.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "platform/file_handle.h"
#include "platform/files.h"

namespace talmir::outbound {

namespace {

constexpr size_t PACKET_HEADER_SIZE = 58;
constexpr size_t PACKET_END_SIZE = 2;

JoinKind joinKindOfTarget(const std::string& name) {
  switch (classifyOutboundFile(name)) {
    case CLASS_FLOW:
    case CLASS_REQUEST:
    case CLASS_FROZEN_FLOW:
    case CLASS_FROZEN_REQUEST:
      return JoinKind::FLOW_LINES;
    case CLASS_PACKET:
    case CLASS_FROZEN_PACKET:
      return JoinKind::PACKET;
    default:
      return JoinKind::BY_TARGET_CLASS;  // no join for this kind
  }
}

bool isMarker(char c) { return c == '^' || c == '#' || c == '~' || c == '!' || c == '@'; }

std::string lineKey(std::string_view content) {
  if (!content.empty() && isMarker(content[0])) content.remove_prefix(1);
  return core::toLower(content);
}

// Splits text into lines; each keeps its line end ("" for a last line without one).
template <typename Visit>
void forEachLine(const std::string& text, Visit visit) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line = std::string_view(text).substr(pos, next - pos);
    std::string_view content = line;
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.remove_suffix(1);
    visit(content, line);
    pos = next;
  }
}

bool endsWithPacketEnd(const std::string& bytes) {
  return bytes.size() >= PACKET_END_SIZE && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0;
}

bool join(const std::string& source, const std::string& target, JoinKind kind) {
  if (kind == JoinKind::FLOW_LINES) return appendFlowLines(source, target);
  if (kind == JoinKind::PACKET) return appendPacket(source, target);
  return false;
}

}  // namespace

int mergeFileInto(const std::string& source, const std::string& target, JoinKind kind,
                  DirectoryCache* cache) {
  std::string dir = directoryPart(target);
  std::string real = realEntryName(cache, dir, namePart(target));
  std::string targetPath = dir + real;
  if (targetPath == source) return MERGE_FAILED;
  platform::PathStatus targetStatus = platform::pathStatus(targetPath);
  if (targetStatus.outcome == platform::StatOutcome::MISSING) {
    // A name this program creates is lower case.
    return renameOutboundFile(cache, source, dir + core::toLower(namePart(target))) ? MERGE_MOVED
                                                                                    : MERGE_FAILED;
  }
  if (targetStatus.outcome != platform::StatOutcome::FOUND || targetStatus.isDirectory) return MERGE_FAILED;
  platform::PathStatus sourceStatus = platform::pathStatus(source);
  if (sourceStatus.outcome != platform::StatOutcome::FOUND || sourceStatus.isDirectory) return MERGE_FAILED;
  if (targetStatus.size == 0) {
    if (!removeOutboundFile(cache, targetPath)) return MERGE_FAILED;
    return renameOutboundFile(cache, source, targetPath) ? MERGE_REPLACED_EMPTY : MERGE_FAILED;
  }
  if (sourceStatus.size == 0) return removeOutboundFile(cache, source) ? MERGE_SOURCE_EMPTY : MERGE_FAILED;
  if (kind == JoinKind::BY_TARGET_CLASS) kind = joinKindOfTarget(real);
  if (!join(source, targetPath, kind)) {
    core::writeLog("+" + source + " not joined to " + targetPath + ", both kept");
    return MERGE_NOT_JOINED;
  }
  removeOutboundFile(cache, source);
  return MERGE_JOINED;
}

int moveOrMergeFile(const std::string& source, const std::string& target, DirectoryCache* cache) {
  return mergeFileInto(source, target, JoinKind::BY_TARGET_CLASS, cache);
}

bool appendFlowLines(const std::string& source, const std::string& target) {
  std::string sourceText, targetText;
  if (!platform::readWholeFile(source, sourceText) || !platform::readWholeFile(target, targetText))
    return false;
  // A line marked "~" was sent already: it holds its path only against other sent lines,
  // so that the same file attached anew is still sent.
  std::unordered_set<std::string> keys, sentKeys;
  auto keysFor = [&](std::string_view content) -> auto& {
    return !content.empty() && content[0] == '~' ? sentKeys : keys;
  };
  forEachLine(targetText,
              [&](std::string_view content, std::string_view) { keysFor(content).insert(lineKey(content)); });
  std::string added;
  if (!targetText.empty() && targetText.back() != '\n') added = "\r\n";
  bool any = false;
  forEachLine(sourceText, [&](std::string_view content, std::string_view line) {
    if (content.empty() || keys.count(lineKey(content)) != 0) return;
    if (!keysFor(content).insert(lineKey(content)).second) return;
    added += line;
    if (line.size() == content.size()) added += "\r\n";
    any = true;
  });
  return !any || platform::appendToFile(target, added);
}

bool appendPacket(const std::string& source, const std::string& target) {
  std::string body;
  platform::FileHandle file;
  uint64_t size = 0;
  char end[PACKET_END_SIZE] = {1, 1};
  size_t got = 0;
  if (!platform::readWholeFile(source, body) ||
      !platform::openFile(file, target, platform::OpenMode::READ_WRITE) || !platform::fileSize(file, size)) {
    core::writeLog("+Packet " + source + " not joined: a file cannot be opened");
    return false;
  }
  if (size >= PACKET_HEADER_SIZE + PACKET_END_SIZE)
    platform::readAt(file, size - PACKET_END_SIZE, end, PACKET_END_SIZE, got);
  bool wholeTarget = got == PACKET_END_SIZE && end[0] == 0 && end[1] == 0;
  bool wholeSource = body.size() >= PACKET_HEADER_SIZE + PACKET_END_SIZE && endsWithPacketEnd(body);
  if (!wholeTarget || !wholeSource) {
    core::writeLog("+Packet " + source + " not joined to " + target + ": not a whole packet");
    return false;
  }
  uint64_t at = size - PACKET_END_SIZE;
  if (!platform::writeAt(file, at, body.data() + PACKET_HEADER_SIZE, body.size() - PACKET_HEADER_SIZE)) {
    // Put the target back as it was.
    platform::truncateFile(file, at);
    platform::writeAt(file, at, "\0\0", PACKET_END_SIZE);
    core::writeLog("+Packet " + source + " not joined to " + target + ": write failed");
    return false;
  }
  return true;
}

namespace {

int renameExtension(const std::string& name, const std::string& path, bool freeze, DirectoryCache* cache) {
  FileClass cls = classifyOutboundFile(name);
  int wanted = freeze ? CLASS_ANY_UNFROZEN : CLASS_ANY_FROZEN;
  if ((cls & wanted) == 0) return 0;
  std::string ext = extensionOf(name);
  std::string newExt = freeze ? frozenExtension(ext) : unfrozenExtension(ext);
  std::string dir = directoryPart(path);
  return moveOrMergeFile(dir + name, dir + baseOf(name) + "." + newExt, cache);
}

}  // namespace

int freezeFile(const std::string& name, const std::string& path, DirectoryCache* cache) {
  return renameExtension(name, path, true, cache);
}

int unfreezeFile(const std::string& name, const std::string& path, DirectoryCache* cache) {
  return renameExtension(name, path, false, cache);
}

int moveFileToAddress(const std::string& name, const ftn::FtnAddress& source, const ftn::FtnAddress& target,
                      DirectoryCache* cache) {
  OutboundLocation from = outboundDirFor(source, cache);
  OutboundLocation to = outboundDirFor(target, cache);
  if (!from.ok() || !to.ok() || !ensureDirectory(cache, to.dir)) return MERGE_FAILED;
  std::string ext = core::toLower(extensionOf(name));
  return moveOrMergeFile(from.dir + name, to.dir + to.baseName + "." + ext, cache);
}

}  // namespace talmir::outbound
