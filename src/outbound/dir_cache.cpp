#include "outbound/dir_cache.h"

#include <algorithm>
#include <bit>

#include "core/system_error.h"
#include "core/text.h"
#include "outbound/outbound_state.h"
#include "platform/files.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

constexpr uint32_t NO_SLOT = UINT32_MAX;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lowerAscii(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A name whose base is 8 hexadecimal digits is found by that number, so that
// all files of one node share a key; any other name by a hash of it. Case
// does not count either way. `hexBase` (when asked) tells whether the name
// is such a base, a dot and an extension without dots.
uint32_t lookupKey(std::string_view name, bool* hexBase = nullptr) {
  if (hexBase) *hexBase = false;
  if (name.size() >= 8 && (name.size() == 8 || name[8] == '.')) {
    uint32_t value = 0;
    bool hex = true;
    for (size_t i = 0; i < 8 && hex; ++i) {
      int digit = hexValue(name[i]);
      hex = digit >= 0;
      value = value << 4 | static_cast<uint32_t>(digit);
    }
    if (hex) {
      if (hexBase) *hexBase = name.size() >= 10 && name.find('.', 9) == std::string_view::npos;
      return value;
    }
  }
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<uint8_t>(lowerAscii(c))) * 16777619u;
  return hash;
}

uint32_t bucketOf(const CachedDirectory& listing, uint32_t key) {
  int bits = std::countr_zero(listing.buckets.size());
  return bits == 0 ? 0 : (key * 2654435769u) >> (32 - bits);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool isHexBase(std::string_view name) {
  if (name.size() < 10 || name[8] != '.' || name.find('.', 9) != std::string_view::npos) return false;
  for (size_t i = 0; i < 8; ++i)
    if (hexValue(name[i]) < 0) return false;
  return true;
}

void link(CachedDirectory& listing, uint32_t slot) {
  uint32_t& head = listing.buckets[bucketOf(listing, listing.slots[slot].key)];
  listing.slots[slot].next = head;
  head = slot;
}

void rebuildBuckets(CachedDirectory& listing, size_t wanted) {
  size_t size = 16;
  while (size < wanted) size *= 2;
  listing.buckets.assign(size, NO_SLOT);
  for (uint32_t slot = static_cast<uint32_t>(listing.slots.size()); slot-- > 0;) link(listing, slot);
}

// Calls visit(slot) for every slot, live or gone, that has this key.
template <typename Visit>
void forEachWithKey(const CachedDirectory& listing, uint32_t key, Visit visit) {
  if (listing.buckets.empty()) return;
  for (uint32_t slot = listing.buckets[bucketOf(listing, key)]; slot != NO_SLOT;
       slot = listing.slots[slot].next)
    if (listing.slots[slot].key == key) visit(slot);
}

uint8_t kindOf(bool isDirectory, bool isRegular) {
  return isDirectory ? SLOT_DIRECTORY : isRegular ? SLOT_REGULAR : SLOT_OTHER;
}

uint32_t appendSlot(CachedDirectory& listing, std::string_view name, uint8_t kind) {
  CachedSlot slot;
  slot.key = lookupKey(name, &slot.hexBase);
  slot.next = NO_SLOT;
  slot.nameAt = static_cast<uint32_t>(listing.nameBytes.size());
  slot.nameSize = static_cast<uint8_t>(name.size());
  slot.kind = kind;
  listing.nameBytes.append(name);
  listing.nameBytes.push_back('\0');
  listing.slots.push_back(slot);
  return static_cast<uint32_t>(listing.slots.size() - 1);
}

void readListing(CachedDirectory& listing, const std::string& dir) {
  listing = CachedDirectory{};
  std::string path = dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
  const platform::EntryStatus self = platform::entryStatus(path);
  listing.self = self.kind;
  // A directory's size says about how many names it holds (20 to 30 bytes a
  // name on ext4 and tmpfs): room made once, not grown and copied many times.
  const size_t expected = std::min<uint64_t>(self.size / 24, 1u << 20);
  listing.slots.reserve(expected);
  listing.nameBytes.reserve(expected * 13);
  listing.readable =
      platform::visitEntryNames(dir, [&](std::string_view name, bool isDirectory, bool isRegular) {
        if (name.size() <= UINT8_MAX) appendSlot(listing, name, kindOf(isDirectory, isRegular));
      });
  if (!listing.readable) listing.failure = platform::lastErrorText();
  if (listing.nameBytes.capacity() > listing.nameBytes.size() * 3 / 2 + 4096) listing.nameBytes.shrink_to_fit();
  if (listing.slots.capacity() > listing.slots.size() * 3 / 2 + 256) listing.slots.shrink_to_fit();
  rebuildBuckets(listing, listing.slots.size());
}

long exactSlot(const CachedDirectory& listing, std::string_view name) {
  long found = -1;
  forEachWithKey(listing, lookupKey(name), [&](uint32_t slot) {
    if (listing.slots[slot].kind != SLOT_GONE && slotName(listing, slot) == name) found = slot;
  });
  return found;
}

CachedDirectory* loadedDirectory(DirectoryCache* cache, const std::string& dir) {
  if (!cache) return nullptr;
  auto it = cache->dirs.find(dir);
  return it == cache->dirs.end() ? nullptr : &it->second;
}

// A name made again where one of its length and key went (a flag taken and
// released, a file renamed back) takes that slot: the listing does not grow.
void addToListing(CachedDirectory& listing, std::string_view name, uint8_t kind) {
  if (name.size() > UINT8_MAX || exactSlot(listing, name) >= 0) return;
  long reuse = -1;
  forEachWithKey(listing, lookupKey(name), [&](uint32_t slot) {
    if (listing.slots[slot].kind == SLOT_GONE && listing.slots[slot].nameSize == name.size()) reuse = slot;
  });
  if (reuse >= 0) {
    CachedSlot& slot = listing.slots[static_cast<size_t>(reuse)];
    listing.nameBytes.replace(slot.nameAt, name.size(), name);
    slot.kind = kind;
    slot.hexBase = isHexBase(name);
    return;
  }
  uint32_t slot = appendSlot(listing, name, kind);
  if (listing.slots.size() > 2 * listing.buckets.size())
    rebuildBuckets(listing, listing.slots.size());
  else
    link(listing, slot);
}

}  // namespace

CachedDirectory& cachedDirectory(DirectoryCache& cache, const std::string& dir) {
  if (cache.last && cache.lastDir == dir) return *cache.last;
  auto [it, inserted] = cache.dirs.try_emplace(dir);
  if (inserted) readListing(it->second, dir);
  cache.lastDir = dir;
  cache.last = &it->second;
  return it->second;
}

CachedDirectory& rereadDirectory(DirectoryCache& cache, const std::string& dir) {
  CachedDirectory& listing = cache.dirs[dir];
  readListing(listing, dir);
  return listing;
}

std::string_view slotName(const CachedDirectory& listing, uint32_t slot) {
  const CachedSlot& s = listing.slots[slot];
  return std::string_view(listing.nameBytes.data() + s.nameAt, s.nameSize);
}

std::vector<uint32_t> slotsWithBase(const CachedDirectory& listing, std::string_view lowerBase) {
  std::vector<uint32_t> found;
  // A base of 8 hexadecimal digits is its key: the names need not be read.
  bool hex = lowerBase.size() == 8 && isHexBase(std::string(lowerBase) + ".x");
  forEachWithKey(listing, lookupKey(lowerBase), [&](uint32_t slot) {
    const CachedSlot& s = listing.slots[slot];
    if (s.kind == SLOT_GONE) return;
    if (hex) {
      if (s.hexBase) found.push_back(slot);
      return;
    }
    std::string_view name = slotName(listing, slot);
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && sameIgnoringCase(name.substr(0, dot), lowerBase))
      found.push_back(slot);
  });
  std::sort(found.begin(), found.end());
  return found;
}

long slotNamed(const CachedDirectory& listing, std::string_view name) {
  long found = -1;
  forEachWithKey(listing, lookupKey(name), [&](uint32_t slot) {
    if (listing.slots[slot].kind != SLOT_GONE && sameIgnoringCase(slotName(listing, slot), name) &&
        (found < 0 || slot < static_cast<uint32_t>(found)))
      found = slot;
  });
  return found;
}

std::string realEntryName(DirectoryCache* cache, const std::string& dir, const std::string& name) {
  if (!cache) return platform::findEntryIgnoringCase(dir, name);
  CachedDirectory& listing = cachedDirectory(*cache, dir);
  long slot = slotNamed(listing, name);
  return slot < 0 ? name : std::string(slotName(listing, static_cast<uint32_t>(slot)));
}

bool entryExists(DirectoryCache* cache, const std::string& dir, const std::string& name) {
  if (!cache) return platform::pathExists(dir + platform::findEntryIgnoringCase(dir, name));
  return slotNamed(cachedDirectory(*cache, dir), name) >= 0;
}

void noteEntryAdded(DirectoryCache* cache, const std::string& dir, const std::string& name,
                    bool isDirectory) {
  if (CachedDirectory* listing = loadedDirectory(cache, dir))
    addToListing(*listing, name, kindOf(isDirectory, !isDirectory));
}

void noteEntryRemoved(DirectoryCache* cache, const std::string& dir, const std::string& name) {
  CachedDirectory* listing = loadedDirectory(cache, dir);
  if (!listing) return;
  long slot = exactSlot(*listing, name);
  if (slot >= 0) listing->slots[static_cast<size_t>(slot)].kind = SLOT_GONE;
}

void noteEntryRenamed(DirectoryCache* cache, const std::string& from, const std::string& to) {
  std::string dir = directoryPart(from), fromName = namePart(from), toName = namePart(to);
  CachedDirectory* listing = loadedDirectory(cache, dir);
  long slot = listing ? exactSlot(*listing, fromName) : -1;
  // A flavour change keeps the name's length and base: the name is changed in its slot.
  if (slot >= 0 && directoryPart(to) == dir && toName.size() == fromName.size() &&
      lookupKey(toName) == lookupKey(fromName) && exactSlot(*listing, toName) < 0) {
    CachedSlot& s = listing->slots[static_cast<size_t>(slot)];
    listing->nameBytes.replace(s.nameAt, toName.size(), toName);
    s.hexBase = isHexBase(toName);
    return;
  }
  uint8_t kind = slot >= 0 ? listing->slots[static_cast<size_t>(slot)].kind : uint8_t{SLOT_REGULAR};
  noteEntryRemoved(cache, dir, fromName);
  if (CachedDirectory* target = loadedDirectory(cache, directoryPart(to)))
    addToListing(*target, toName, kind);
}

uint8_t listedKind(DirectoryCache* cache, const std::string& path) {
  CachedDirectory* listing = loadedDirectory(cache, directoryPart(path));
  long slot = listing ? exactSlot(*listing, namePart(path)) : -1;
  return slot >= 0 ? listing->slots[static_cast<size_t>(slot)].kind : uint8_t{SLOT_GONE};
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
  noteEntryRenamed(cache, from, to);
  return true;
}

bool ensureDirectory(DirectoryCache* cache, const std::string& dir) {
  std::string path = dir;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  bool existed = platform::entryStatus(path).kind == platform::EntryKind::DIRECTORY;
  if (platform::makeDirectoryIfMissing(path) != platform::FsResult::OK) {
    core::noteSystemError(core::systemErrorText("Cannot make the directory", path));
    return false;
  }
  if (!existed) {
    noteEntryAdded(cache, directoryPart(path), namePart(path), true);
    if (CachedDirectory* listing = loadedDirectory(cache, dir)) {
      listing->self = platform::EntryKind::DIRECTORY;
      listing->readable = true;
    }
  }
  return true;
}

DirectoryCache takeScanListings() { return std::move(outboundState.scanListings); }

void keepScanListings(DirectoryCache listings) { outboundState.scanListings = std::move(listings); }

void dropScanListings() { outboundState.scanListings = DirectoryCache{}; }

}  // namespace talmir::outbound
