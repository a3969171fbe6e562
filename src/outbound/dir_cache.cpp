#include "outbound/dir_cache.h"

#include "core/text.h"
#include "platform/files.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

std::string lowerBase(const std::string& lowerName) {
  size_t dot = lowerName.rfind('.');
  return dot == std::string::npos ? lowerName : lowerName.substr(0, dot);
}

// Slot of the entry named exactly `name`, or -1.
long slotOf(const CachedDirectory& listing, const std::string& name, const std::string& lower) {
  auto it = listing.byLowerBase.find(lowerBase(lower));
  if (it == listing.byLowerBase.end()) return -1;
  for (size_t slot : it->second)
    if (listing.names[slot] == name) return static_cast<long>(slot);
  return -1;
}

// Names that differ only in case (left by some other program) are all kept;
// a lookup ignoring case finds the first.
void addToListing(CachedDirectory& listing, const std::string& name, bool isDirectory, bool isRegular) {
  std::string lower = core::toLower(name);
  if (slotOf(listing, name, lower) >= 0) return;
  size_t slot = listing.names.size();
  listing.names.push_back(name);
  listing.isDirectory.push_back(isDirectory);
  listing.isRegular.push_back(isRegular);
  listing.byLowerName.emplace(lower, slot);
  listing.byLowerBase[lowerBase(lower)].push_back(slot);
}

CachedDirectory* loadedDirectory(DirectoryCache* cache, const std::string& dir) {
  if (!cache) return nullptr;
  auto it = cache->dirs.find(dir);
  return it == cache->dirs.end() ? nullptr : &it->second;
}

}  // namespace

CachedDirectory& cachedDirectory(DirectoryCache& cache, const std::string& dir) {
  auto [it, inserted] = cache.dirs.try_emplace(dir);
  if (!inserted) return it->second;
  std::vector<platform::EntryName> entries;
  CachedDirectory& listing = it->second;
  listing.readable = platform::listEntryNames(dir, entries);
  for (const auto& entry : entries) addToListing(listing, entry.name, entry.isDirectory, entry.isRegularFile);
  return listing;
}

std::string realEntryName(DirectoryCache* cache, const std::string& dir, const std::string& name) {
  if (!cache) return platform::findEntryIgnoringCase(dir, name);
  CachedDirectory& listing = cachedDirectory(*cache, dir);
  auto it = listing.byLowerName.find(core::toLower(name));
  return it == listing.byLowerName.end() ? name : listing.names[it->second];
}

bool entryExists(DirectoryCache* cache, const std::string& dir, const std::string& name) {
  if (!cache) return platform::pathExists(dir + platform::findEntryIgnoringCase(dir, name));
  return cachedDirectory(*cache, dir).byLowerName.count(core::toLower(name)) != 0;
}

void noteEntryAdded(DirectoryCache* cache, const std::string& dir, const std::string& name,
                    bool isDirectory) {
  if (CachedDirectory* listing = loadedDirectory(cache, dir))
    addToListing(*listing, name, isDirectory, !isDirectory);
}

void noteEntryRemoved(DirectoryCache* cache, const std::string& dir, const std::string& name) {
  CachedDirectory* listing = loadedDirectory(cache, dir);
  if (!listing) return;
  std::string lower = core::toLower(name);
  long found = slotOf(*listing, name, lower);
  if (found < 0) return;
  size_t slot = static_cast<size_t>(found);
  auto& sameBase = listing->byLowerBase[lowerBase(lower)];
  std::erase(sameBase, slot);
  listing->names[slot].clear();
  auto it = listing->byLowerName.find(lower);
  if (it == listing->byLowerName.end() || it->second != slot) return;
  listing->byLowerName.erase(it);
  for (size_t other : sameBase)  // another spelling of the same name takes over
    if (core::toLower(listing->names[other]) == lower) {
      listing->byLowerName.emplace(lower, other);
      break;
    }
}

std::string directoryPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool removeOutboundFile(DirectoryCache* cache, const std::string& path) {
  if (platform::removeName(path) != platform::FsResult::OK) return false;
  noteEntryRemoved(cache, directoryPart(path), namePart(path));
  return true;
}

bool renameOutboundFile(DirectoryCache* cache, const std::string& from, const std::string& to) {
  if (platform::renameNoReplace(from, to) != platform::FsResult::OK) return false;
  noteEntryRemoved(cache, directoryPart(from), namePart(from));
  noteEntryAdded(cache, directoryPart(to), namePart(to), false);
  return true;
}

bool ensureDirectory(DirectoryCache* cache, const std::string& dir) {
  std::string path = dir;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  bool existed = platform::entryStatus(path).kind == platform::EntryKind::DIRECTORY;
  if (platform::makeDirectoryIfMissing(path) != platform::FsResult::OK) return false;
  if (!existed) noteEntryAdded(cache, directoryPart(path), namePart(path), true);
  return true;
}

}  // namespace talmir::outbound
