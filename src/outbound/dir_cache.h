// Directory listings read once and kept in step with this program's own
// changes, so that a command over many nodes reads each directory once
// instead of once per node. A cache lives for one command or operation;
// files the mailer adds meanwhile are seen by the next one. A batch run's
// first command takes the listings its scan read (takeScanListings).
//
// A listing is compact, about 30 bytes a name: the names in one block, and
// a table that finds every name of one base ("0064000a" for 0064000a.flo,
// 0064000a.hut, ...) or one name ignoring case in a step or two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/safe_files.h"

namespace talmir::outbound {

enum SlotKind : uint8_t { SLOT_GONE, SLOT_REGULAR, SLOT_DIRECTORY, SLOT_OTHER };

// One name of a listing, 16 bytes.
struct CachedSlot {
  uint32_t key = 0;     // the base as a number ("0064000a" -> 0x64000a), else a hash of the name
  uint32_t next = 0;    // the next slot of the same bucket
  uint32_t nameAt = 0;  // where the name starts in nameBytes
  uint8_t nameSize = 0;
  uint8_t kind = SLOT_GONE;  // SLOT_GONE once removed
  bool hexBase = false;      // 8 hexadecimal digits, a dot, an extension without dots: the key is its base
};

struct CachedDirectory {
  bool readable = false;
  std::string failure;  // the system's reason when it could not be read
  platform::EntryKind self = platform::EntryKind::MISSING;  // the directory itself, links not followed
  std::string nameBytes;                                    // every name, each followed by a NUL
  std::vector<CachedSlot> slots;                            // in directory order
  std::vector<uint32_t> buckets;                            // a power of two of chains
};

struct DirectoryCache {
  std::unordered_map<std::string, CachedDirectory> dirs;  // key: path with closing "/"
  // The listing asked for last: a command over many nodes asks for the same
  // directory again and again. Points into `dirs`: moved with it, never copied.
  std::string lastDir;
  CachedDirectory* last = nullptr;

  DirectoryCache() = default;
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;
  DirectoryCache(DirectoryCache&& other) noexcept { *this = std::move(other); }
  DirectoryCache& operator=(DirectoryCache&& other) noexcept {
    dirs = std::move(other.dirs);
    lastDir = std::move(other.lastDir);
    last = other.last;
    other.dirs.clear();
    other.last = nullptr;
    return *this;
  }
};

// The listing of `dir` (closing "/"), read on first use.
CachedDirectory& cachedDirectory(DirectoryCache& cache, const std::string& dir);
// Reads the listing of `dir` again (after recovery changed the directory).
CachedDirectory& rereadDirectory(DirectoryCache& cache, const std::string& dir);

std::string_view slotName(const CachedDirectory& listing, uint32_t slot);
// The live slots whose name is `lowerBase` "." and an extension (the base
// compared ignoring case), in directory order.
std::vector<uint32_t> slotsWithBase(const CachedDirectory& listing, std::string_view lowerBase);
// The first live slot (in directory order) named `name` ignoring case, or -1.
long slotNamed(const CachedDirectory& listing, std::string_view name);

// The name as it is on disk in `dir` equal to `name` ignoring case, or
// `name` itself when there is none. Without a cache the directory is read.
std::string realEntryName(DirectoryCache* cache, const std::string& dir, const std::string& name);
bool entryExists(DirectoryCache* cache, const std::string& dir, const std::string& name);
// What a listing already read says `path` (its exact name) is; SLOT_GONE
// when no listing knows it. Reads no directory.
uint8_t listedKind(DirectoryCache* cache, const std::string& path);

// Keep a loaded listing in step with a change made by this program.
void noteEntryAdded(DirectoryCache* cache, const std::string& dir, const std::string& name, bool isDirectory);
void noteEntryRemoved(DirectoryCache* cache, const std::string& dir, const std::string& name);
void noteEntryRenamed(DirectoryCache* cache, const std::string& from, const std::string& to);

// Splits a full path into directory (closing "/") and name.
std::string directoryPart(const std::string& path);
std::string namePart(const std::string& path);

// File changes that also keep the cache in step (cache may be null).
bool removeOutboundFile(DirectoryCache* cache, const std::string& path);
bool renameOutboundFile(DirectoryCache* cache, const std::string& from, const std::string& to);
// Creates the last level of `dir` when missing; true when it is a real
// directory afterwards (a symlink there is not).
bool ensureDirectory(DirectoryCache* cache, const std::string& dir);

// The listings the last scan of a batch run read, for the command that
// follows it: taken once (an empty cache after that, or in interactive mode,
// where the list may be minutes old), dropped after every batch command.
DirectoryCache takeScanListings();
void keepScanListings(DirectoryCache listings);
void dropScanListings();

}  // namespace talmir::outbound
