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

bool headHash(LogSource& file, uint32_t length, uint64_t& hash) {
  char head[HEAD_BYTES];
  size_t got = 0;
  if (!readSource(file, 0, head, length, got) || got != length) return false;
  hash = fnv1a(head, length);
  return true;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool identifyLog(LogSource& file, LogIdentity& identity, uint64_t& size) {
  auto id = platform::identityOf(file.file);
  if (!id || !sourceSize(file, size)) return false;
  identity.device = id->device;
  identity.inode = id->inode;
  identity.headLength = static_cast<uint32_t>(std::min<uint64_t>(size, HEAD_BYTES));
  return headHash(file, identity.headLength, identity.headHash);
}

bool isSameLog(LogSource& file, const LogIdentity& identity) {
  auto id = platform::identityOf(file.file);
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

bool openLogNamed(LogSource& file, const std::string& path, const LogIdentity& identity) {
  std::vector<std::string> candidates = earlierLogs(path);
  candidates.insert(candidates.begin(), path);
  // A file of the same inode is the surest; a copy with the same first bytes comes next.
  for (bool byInode : {true, false}) {
    for (const auto& candidate : candidates) {
      if (!openLogSource(file, candidate)) continue;
      auto id = platform::identityOf(file.file);
      bool inodeMatches = id && id->device == identity.device && id->inode == identity.inode;
      if (inodeMatches == byInode && isSameLog(file, identity)) return true;
    }
  }
  closeLogSource(file);
  return false;
}

std::optional<ChangeTime> changeTimeOf(const std::string& path) {
  auto info = platform::fileInfo(path);
  if (!info) return std::nullopt;
  return ChangeTime{info->modifiedSeconds, info->modifiedNanoseconds};
}

namespace {

// A rotated file in the order of rotations: a larger number is older.
struct Rotated {
  std::string path;
  std::optional<unsigned> number;
  ChangeTime time;
};

std::optional<unsigned> rotationNumber(std::string_view name, std::string_view logName) {
  std::string_view suffix = name.substr(logName.size());
  if (suffix.ends_with(".gz")) suffix.remove_suffix(3);
  if (suffix.size() < 2 || suffix.size() > 6 || suffix[0] != '.') return std::nullopt;
  unsigned number = 0;
  for (char c : suffix.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

// The rotated files beside the log; copies of the log itself are left out.
std::vector<Rotated> rotatedLogs(const std::string& path) {
  std::string logName = path.substr(directoryOf(path).size());
  auto current = platform::identityAt(path);
  std::vector<Rotated> out;
  for (auto& candidate : earlierLogs(path)) {
    auto time = changeTimeOf(candidate);
    auto id = platform::identityAt(candidate);
    if (!time || (current && id && *id == *current)) continue;
    auto number = rotationNumber(candidate.substr(directoryOf(candidate).size()), logName);
    out.push_back(Rotated{std::move(candidate), number, *time});
  }
  return out;
}

// Older first: the larger number, else the earlier time.
bool olderThan(const Rotated& a, const Rotated& b) {
  if (a.number && b.number) return *a.number > *b.number;
  return a.time < b.time;
}

std::optional<std::string> oldest(const std::vector<Rotated>& files) {
  auto found = std::min_element(files.begin(), files.end(), olderThan);
  if (found == files.end()) return std::nullopt;
  return found->path;
}

}  // namespace

std::optional<std::string> nextRotatedLog(const std::string& path, const std::string& rotated) {
  std::vector<Rotated> files = rotatedLogs(path);
  auto self = std::find_if(files.begin(), files.end(), [&](const Rotated& f) { return f.path == rotated; });
  if (self == files.end()) return std::nullopt;
  Rotated from = *self;
  std::erase_if(files, [&](const Rotated& f) {
    if (from.number && f.number) return *f.number >= *from.number;
    return f.time <= from.time;
  });
  return oldest(files);
}

std::optional<std::string> firstRotatedLogSince(const std::string& path, const ChangeTime& since) {
  std::vector<Rotated> files = rotatedLogs(path);
  std::erase_if(files, [&](const Rotated& f) { return f.time <= since; });
  return oldest(files);
}

}  // namespace talmir::binkd
