#include "nodelist/compiler_files.h"

#include <cstdio>

#include "nodelist/index_format.h"
#include "nodelist/numbered_files.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/leftovers.h"
#include "platform/process.h"
#include "platform/safe_files.h"

namespace talmir::nodelist {

namespace {

constexpr const char* TEMPORARY_MARK = ".tmp";
const char* const OUR_KINDS[] = {INDEX_KIND, USERLIST_KIND, NODELIST_COPY_KIND, POINTLIST_COPY_KIND};

std::string twoDigits(int day) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", day % 100);
  return text;
}

std::string temporaryName(const std::string& path) {
  return path + TEMPORARY_MARK + std::to_string(platform::currentProcessId());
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

std::string withReason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + platform::lastErrorText();
}

// The text is read from the unpacked file, which goes again at once: the
// mapping keeps it, and a kill leaves at most a file the next run removes.
std::string unpack(const std::string& archive, const std::string& copyPath, ListText& list) {
  const std::string absoluteArchive = absolutePath(archive);
  const std::string temp = temporaryName(copyPath);
  platform::removeName(temp);
  platform::ChildSpec unzip{.argv = {"unzip", "-p", absoluteArchive},
                            .terminal = platform::ChildTerminal::INHERIT};
  const int status = platform::runAndWaitInto(unzip, temp);
  const bool mapped = status == 0 && platform::mapFile(temp, list.file);
  platform::removeName(temp);
  if (!mapped) {
    if (status == platform::CHILD_NOT_STARTED) return "cannot run unzip to unpack " + archive;
    return "unzip could not unpack " + archive;
  }
  list.unpacked = true;
  return std::string();
}

// Written beside the target under a new name: the rename that replaces the
// target comes later, when everything it goes with is written too.
std::string writeTemporary(const std::string& target, const std::string& data, std::string& temp) {
  temp = temporaryName(target);
  platform::removeName(temp);
  if (platform::writeNewFile(temp, data, true) == platform::FsResult::OK) return std::string();
  const std::string wrong = withReason("cannot write", temp);
  platform::removeName(temp);
  temp.clear();
  return wrong;
}

std::string replaceWith(const std::string& temp, const std::string& target) {
  if (platform::replaceFile(temp, target)) return std::string();
  const std::string wrong = withReason("cannot rename " + temp + " to", target);
  platform::removeName(temp);
  return wrong;
}

// "<base>.<kind>NN.tmp<pid>": the pid, else 0.
long makerOfTemporary(std::string_view name, const std::string& base) {
  const long pid = platform::idAfterMarker(name, TEMPORARY_MARK);
  if (pid == 0) return 0;
  const std::string stem(name.substr(0, name.rfind(TEMPORARY_MARK)));
  for (const char* kind : OUR_KINDS)
    if (fileNumber(stem, base, kind) >= 0) return pid;
  return 0;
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

std::vector<std::string> removeDeadRunsFiles(const OutputNames& names) {
  return platform::removeLeftovers(names.dir.empty() ? "." : names.dir,
                                   [&](std::string_view name) { return makerOfTemporary(name, names.base); });
}

std::string readList(const std::string& path, const std::string& copyPath, ListText& list) {
  if (!platform::mapFile(path, list.file)) return withReason("cannot read", path);
  if (isZip(list.text())) {
    if (std::string wrong = unpack(path, copyPath, list); !wrong.empty()) return wrong;
    return std::string();
  }
  list.fileName = absolutePath(path);
  if (list.fileName.empty()) return "cannot tell the full path of " + path;
  if (list.fileName.size() >= FILE_NAME_MAX) return "the path is too long for the index: " + list.fileName;
  return std::string();
}

std::vector<uint32_t> placeOwnTexts(const OutputNames& names, std::vector<ListText>& lists, OwnParts& own) {
  std::vector<uint32_t> bases(lists.size(), 0);
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!lists[i].unpacked) continue;
    lists[i].fileName = absoluteNameFor(names.index);
    // A line feed before each text: the lookup takes a line to start after one.
    own.texts += '\n';
    bases[i] = uint32_t(HEADER_SIZE + own.texts.size());
    own.texts += listBody(lists[i].text());
    own.ownTexts |= 1u << i;
  }
  return bases;
}

std::string writeOutputs(const OutputNames& names, const std::vector<ListText>& lists,
                         const std::vector<ListedNode>& listed, const std::string& domain, OwnParts& own) {
  std::vector<std::string> files;
  for (const auto& list : lists) {
    if (list.fileName.empty()) return "cannot tell the full path of " + names.index;
    if (list.fileName.size() >= FILE_NAME_MAX) return "the path is too long for the index: " + list.fileName;
    files.push_back(list.fileName);
  }
  own.userlist = buildUserlist(listed, domain);
  std::string userlistTemp, indexTemp;
  if (std::string wrong = writeTemporary(names.userlist, own.userlist, userlistTemp); !wrong.empty())
    return wrong;
  if (std::string wrong = writeTemporary(names.index, buildIndex(listed, files, own), indexTemp);
      !wrong.empty()) {
    platform::removeName(userlistTemp);
    return wrong;
  }
  if (std::string wrong = replaceWith(indexTemp, names.index); !wrong.empty()) {
    platform::removeName(userlistTemp);
    return wrong;
  }
  return replaceWith(userlistTemp, names.userlist);
}

void removeOtherDays(const OutputNames& names) {
  for (const char* kind : OUR_KINDS) {
    const bool copy = kind == NODELIST_COPY_KIND || kind == POINTLIST_COPY_KIND;
    for (const auto& file : numberedFiles(names.dir, names.base, kind))
      if (copy || file.number != names.day) platform::removeName(names.dir + file.name);
  }
}

}  // namespace talmir::nodelist
