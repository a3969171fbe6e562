// Directory listings read once and kept in step with this program's own
// changes, so that a command over many nodes reads each directory once
// instead of once per node. A cache lives for one command or operation;
// files the mailer adds meanwhile are seen by the next one.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace talmir::outbound {

struct CachedDirectory {
  bool readable = false;
  std::vector<std::string> names;  // directory order; "" for a removed slot
  std::vector<bool> isDirectory;
  std::vector<bool> isRegular;  // a symlink, pipe or device is neither
  std::unordered_map<std::string, size_t> byLowerName;
  std::unordered_map<std::string, std::vector<size_t>> byLowerBase;  // text before the last "."
};

struct DirectoryCache {
  std::unordered_map<std::string, CachedDirectory> dirs;  // key: path with closing "/"
};

// The listing of `dir` (closing "/"), read on first use.
CachedDirectory& cachedDirectory(DirectoryCache& cache, const std::string& dir);

// The name as it is on disk in `dir` equal to `name` ignoring case, or
// `name` itself when there is none. Without a cache the directory is read.
std::string realEntryName(DirectoryCache* cache, const std::string& dir, const std::string& name);
bool entryExists(DirectoryCache* cache, const std::string& dir, const std::string& name);

// Keep a loaded listing in step with a change made by this program.
void noteEntryAdded(DirectoryCache* cache, const std::string& dir, const std::string& name, bool isDirectory);
void noteEntryRemoved(DirectoryCache* cache, const std::string& dir, const std::string& name);

// Splits a full path into directory (closing "/") and name.
std::string directoryPart(const std::string& path);
std::string namePart(const std::string& path);

// File changes that also keep the cache in step (cache may be null).
bool removeOutboundFile(DirectoryCache* cache, const std::string& path);
bool renameOutboundFile(DirectoryCache* cache, const std::string& from, const std::string& to);
// Creates the last level of `dir` when missing; true when it is a real
// directory afterwards (a symlink there is not).
bool ensureDirectory(DirectoryCache* cache, const std::string& dir);

}  // namespace talmir::outbound
