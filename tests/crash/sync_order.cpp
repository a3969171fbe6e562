#include "sync_order.h"

#include <map>
#include <sstream>

namespace talmir::crash_test {

namespace {

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

bool isFlag(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".bsy" || ext == ".csy";
}

constexpr const char* WORK_DIR = "/.talmir/";

struct Written {
  std::string path;
  size_t write = 0;
  size_t sync = 0;  // 0: not since the write
};

}  // namespace

SyncOrder checkSyncOrder(const std::string& trace) {
  SyncOrder order;
  std::map<std::string, Written> written;           // file -> its last write
  std::map<std::string, std::string> unsyncedDirs;  // directory -> the commit into it
  std::stringstream in(trace);
  size_t at = 0;
  for (std::string line; std::getline(in, line);) {
    ++at;
    std::vector<std::string> f = fieldsOf(line);
    if (f.size() < 3) continue;
    const std::string &word = f[0], &file = f[1], &path = f[2];
    if (word == "write") {
      written[file] = {path, at, 0};
    } else if (word == "sync") {
      if (written.count(file)) written[file].sync = at;
      else written[file] = {path, 0, at};  // another program's file, synced by us before its rename
    } else if (word == "syncdir") {
      unsyncedDirs.erase(file);
    } else if (word == "syncfs") {
      // The whole file system of F: every file and directory on its device.
      const std::string device = file.substr(0, file.find(':') + 1);
      for (auto& [id, w] : written)
        if (id.compare(0, device.size(), device) == 0) w.sync = at;
      std::erase_if(unsyncedDirs, [&](const auto& dir) { return dir.first.compare(0, device.size(), device) == 0; });
    } else if (word == "unlink" && !isFlag(path)) {
      for (const auto& [dir, commit] : unsyncedDirs)
        order.problems.push_back("unlink of " + path + " before the directory of " + commit + " was synced");
      unsyncedDirs.clear();
      written.erase(file);
    } else if ((word == "rename" || word == "link") && f.size() == 5 && !isFlag(f[4])) {
      const std::string &dir = f[3], &to = f[4];
      auto mine = written.find(file);
      if (mine != written.end()) {
        ++order.commits;
        if (mine->second.sync == 0)
          order.problems.push_back(path + " made visible as " + to + " before it was synced");
        unsyncedDirs[dir] = word + " of " + path + " to " + to;
        written.erase(mine);
        continue;
      }
      // A file put aside into a work directory lives on in what was written
      // for it (the record of its join); a rename within the outbound loses nothing.
      if (to.find(WORK_DIR) == std::string::npos) continue;
      for (const auto& [other, w] : written)
        if (w.sync == 0 && !isFlag(w.path))
          order.problems.push_back(path + " moved to " + to + " while " + w.path + " was not synced");
    }
  }
  for (const auto& [dir, commit] : unsyncedDirs)
    order.problems.push_back("the run ended before the directory of " + commit + " was synced");
  for (const auto& [file, w] : written) {
    if (w.write == 0) continue;
    order.writtenInPlace.push_back(w.path);
    if (w.sync == 0) order.unsyncedAtEnd.push_back(w.path);
  }
  return order;
}

}  // namespace talmir::crash_test
