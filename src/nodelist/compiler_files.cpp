#include "nodelist/compiler_files.h"

#include <cstdio>

#include "nodelist/index_format.h"
#include "nodelist/numbered_files.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/safe_files.h"

namespace talmir::nodelist {

namespace {

std::string twoDigits(int day) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", day % 100);
  return text;
}

std::string temporaryName(const std::string& path) {
  return path + ".tmp" + std::to_string(platform::currentProcessId());
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isZip(std::string_view text) { return text.substr(0, 4) == "PK\x03\x04"; }

// The absolute path with symlinks resolved; empty when it cannot be told.
std::string absolutePath(const std::string& path) {
  const std::string resolved = platform::realPathOf(path);
  return !resolved.empty() && resolved[0] == '/' ? resolved : std::string();
}

// The absolute name of a file that is yet to be made.
std::string absoluteNameFor(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = absolutePath(slash == std::string::npos ? "." : path.substr(0, slash + 1));
  if (dir.empty()) return std::string();
  return dir + (dir.back() == '/' ? "" : "/") + fileNameOf(path);
}

std::string unpack(const std::string& archive, ListText& list) {
  const std::string absoluteArchive = absolutePath(archive);
  list.tempCopy = temporaryName(list.copy);
  platform::ChildSpec unzip{.argv = {"unzip", "-p", absoluteArchive},
                            .terminal = platform::ChildTerminal::INHERIT};
  const int status = platform::runAndWaitInto(unzip, list.tempCopy);
  if (status != 0 || !platform::mapFile(list.tempCopy, list.file)) {
    platform::removeFile(list.tempCopy);
    list.tempCopy.clear();
    if (status == platform::CHILD_NOT_STARTED) return "cannot run unzip to unpack " + archive;
    return "unzip could not unpack " + archive;
  }
  list.fileName = absoluteNameFor(list.copy);
  return std::string();
}

// Written beside the target under a new name, then renamed over it: a reader
// sees the old file or the new one. Not flushed to the disk first: both files
// are made anew from the nodelist by the next run, and a flush of each would
// take longer than all the rest of the compile.
bool writeInPlace(const std::string& target, const std::string& data) {
  const std::string temp = temporaryName(target);
  platform::removeFile(temp);
  if (platform::writeNewFile(temp, data) == platform::FsResult::OK && platform::replaceFile(temp, target))
    return true;
  platform::removeFile(temp);
  return false;
}

}  // namespace

int dayFromName(const std::string& path) {
  const std::string name = fileNameOf(path);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return -1;
  const std::string extension = name.substr(dot + 1);
  if (extension.size() < 2 || extension.size() > 3) return -1;
  const char tens = extension[extension.size() - 2], ones = extension.back();
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
  return (tens - '0') * 10 + (ones - '0');
}

OutputNames outputNames(const std::string& outputBase, int day) {
  OutputNames n;
  const size_t slash = outputBase.find_last_of('/');
  n.dir = slash == std::string::npos ? std::string() : outputBase.substr(0, slash + 1);
  n.base = fileNameOf(outputBase);
  n.day = day % 100;
  const std::string dd = twoDigits(n.day);
  n.index = outputBase + "." + INDEX_KIND + dd;
  n.userlist = outputBase + "." + USERLIST_KIND + dd;
  n.copies[0] = outputBase + "." + NODELIST_COPY_KIND + dd;
  n.copies[1] = outputBase + "." + POINTLIST_COPY_KIND + dd;
  return n;
}

std::string readList(const std::string& path, const std::string& copyPath, ListText& list) {
  if (!platform::mapFile(path, list.file)) return "cannot read " + path;
  list.copy = copyPath;
  if (isZip(list.text())) {
    if (std::string wrong = unpack(path, list); !wrong.empty()) return wrong;
  } else {
    list.fileName = absolutePath(path);
  }
  if (list.fileName.empty()) return "cannot tell the full path of " + path;
  if (list.fileName.size() >= FILE_NAME_MAX) return "the path is too long for the index: " + list.fileName;
  return std::string();
}

void discardCopies(const std::vector<ListText>& lists) {
  for (const auto& list : lists)
    if (!list.tempCopy.empty()) platform::removeFile(list.tempCopy);
}

std::string writeOutputs(const OutputNames& names, std::vector<ListText>& lists,
                         const std::vector<ListedNode>& listed, const std::string& domain) {
  std::vector<std::string> files;
  for (const auto& list : lists) files.push_back(list.fileName);
  // The unpacked lists first: the new index must never point into a missing file.
  bool ok = true;
  for (auto& list : lists) {
    if (ok && !list.tempCopy.empty()) ok = platform::replaceFile(list.tempCopy, list.copy);
    if (ok) list.tempCopy.clear();
  }
  if (!ok) {
    discardCopies(lists);
    return "cannot write " + lists.back().copy;
  }
  if (!writeInPlace(names.userlist, buildUserlist(listed, domain))) return "cannot write " + names.userlist;
  if (!writeInPlace(names.index, buildIndex(listed, files))) return "cannot write " + names.index;
  return std::string();
}

void removeOtherDays(const OutputNames& names) {
  for (const char* kind : {INDEX_KIND, USERLIST_KIND, NODELIST_COPY_KIND, POINTLIST_COPY_KIND})
    for (const auto& file : numberedFiles(names.dir, names.base, kind))
      if (file.number != names.day) platform::removeFile(names.dir + file.name);
}

}  // namespace talmir::nodelist
