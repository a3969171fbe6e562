// File and directory access for the rest of the program. Outbound names are
// shared with mailers that ignore letter case, so every name the program
// builds is matched against the directory ignoring ASCII case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::platform {

// The real name of the entry of `dir` equal to `name` ignoring ASCII case, or
// `name` as given when none exists. `dir` may be empty (current directory).
std::string findEntryIgnoringCase(const std::string& dir, const std::string& name);

// `path` with every existing component replaced by its real name; components
// that do not exist are kept as written.
std::string resolvePath(const std::string& path);

bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// The current directory with a closing "/" ("/" for the root).
std::string currentDirectory();
bool changeDirectory(const std::string& path);

std::optional<std::string> environmentVariable(const char* name);

struct FileInfo {
  std::string name;  // entry name as on disk
  bool isDirectory = false;
  bool isRegularFile = false;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;  // seconds since the epoch
  int64_t modifiedNanoseconds = 0;
};

// Entries of `dir` (without "." and ".."); false when the directory cannot be read.
// An entry that vanishes while the directory is read is left out. A symlink
// is described as itself (neither a directory nor a regular file).
bool listDirectory(const std::string& dir, std::vector<FileInfo>& out);

struct EntryName {
  std::string name;
  bool isDirectory = false;
  bool isRegularFile = false;
};

// The same with names and kinds only: no stat for most entries. A symlink is
// neither a directory nor a regular file here either.
bool listEntryNames(const std::string& dir, std::vector<EntryName>& out);
// The same without a copy: visit(name, isDirectory, isRegularFile) for each
// entry, in directory order; the name is valid during the call only.
bool visitEntryNames(
    const std::string& dir,
    const std::function<void(std::string_view name, bool isDirectory, bool isRegular)>& visit);
std::optional<FileInfo> fileInfo(const std::string& path);

// A text file opened for reading with stdio, only when it is a regular file
// (a symlink to one is fine): a pipe or device named by a setting would
// otherwise hang or feed the reader without end. Null otherwise.
std::FILE* openRegularFileStream(const std::string& path);

// Whole-file helpers; false on any failure.
bool readWholeFile(const std::string& path, std::string& out);
bool writeWholeFile(const std::string& path, const std::string& data);
// Appends `data` with one O_APPEND write so that lines of several writers never interleave.
bool appendToFile(const std::string& path, const std::string& data);
// The same for a log line: no crash point, the log is not mail. The file
// stays open for up to a second, for the next lines.
bool appendLogLine(const std::string& path, const std::string& line);

bool removeFile(const std::string& path);
// The system's text for why the last call failed ("Permission denied").
std::string lastErrorText();
bool removeDirectory(const std::string& path);
bool makeDirectory(const std::string& path);
// Gives `from` the name `to` in one step, replacing what had that name (a
// link is replaced, never followed): the old or the new file, never neither,
// after a power cut too (`from` is synced first, the directory after).
bool replaceFile(const std::string& from, const std::string& to);

// True for a symbolic link itself, whatever it points to.
bool isSymbolicLink(const std::string& path);
// Removes everything inside `dir`, subdirectories too; links are removed,
// never followed. `dir` itself stays. False when something could not go.
bool removeDirectoryContents(const std::string& dir);

}  // namespace talmir::platform
