#include "binkd/log_files.h"

#include <algorithm>
#include <vector>

#include "platform/file_watch.h"
#include "platform/files.h"

namespace talmir::binkd {

namespace {

uint64_t fnv1a(const char* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool headHash(const platform::FileHandle& file, uint32_t length, uint64_t& hash) {
  char head[HEAD_BYTES];
  size_t got = 0;
  if (!platform::readAt(file, 0, head, length, got) || got != length) return false;
  hash = fnv1a(head, length);
  return true;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool identifyLog(const platform::FileHandle& file, LogIdentity& identity, uint64_t& size) {
  auto id = platform::identityOf(file);
  if (!id || !platform::fileSize(file, size)) return false;
  identity.device = id->device;
  identity.inode = id->inode;
  identity.headLength = static_cast<uint32_t>(std::min<uint64_t>(size, HEAD_BYTES));
  return headHash(file, identity.headLength, identity.headHash);
}

bool isSameLog(const platform::FileHandle& file, const LogIdentity& identity) {
  auto id = platform::identityOf(file);
  uint64_t hash = 0;
  if (!id || !headHash(file, identity.headLength, hash) || hash != identity.headHash) return false;
  bool sameInode = id->device == identity.device && id->inode == identity.inode;
  return sameInode || identity.headLength == HEAD_BYTES;
}

std::vector<std::string> earlierLogs(const std::string& path) {
  std::string dir = directoryOf(path);
  std::string name = path.substr(dir.size());
  std::vector<platform::EntryName> entries;
  std::vector<std::pair<int64_t, std::string>> found;
  if (name.empty() || !platform::listEntryNames(dir.empty() ? "." : dir, entries)) return {};
  for (const auto& entry : entries) {
    if (!entry.isRegularFile || entry.name == name || !entry.name.starts_with(name)) continue;
    auto info = platform::fileInfo(dir + entry.name);
    if (info) found.emplace_back(info->modifiedSeconds, dir + entry.name);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(std::move(f.second));
  return paths;
}

bool openLogNamed(platform::FileHandle& file, const std::string& path, const LogIdentity& identity) {
  std::vector<std::string> candidates = earlierLogs(path);
  candidates.insert(candidates.begin(), path);
  // A file of the same inode is the surest; a copy with the same first bytes comes next.
  for (bool byInode : {true, false}) {
    for (const auto& candidate : candidates) {
      if (!platform::openFile(file, candidate, platform::OpenMode::READ)) continue;
      auto id = platform::identityOf(file);
      bool inodeMatches = id && id->device == identity.device && id->inode == identity.inode;
      if (inodeMatches == byInode && isSameLog(file, identity)) return true;
    }
  }
  platform::closeFile(file);
  return false;
}

}  // namespace talmir::binkd
