#include "platform/dir_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace talmir::platform {

bool listEntryNames(const std::string& dir, std::vector<EntryName>& out) {
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  DIR* d = ::fdopendir(dirFd);
  if (!d) {
    ::close(dirFd);
    return false;
  }
  while (dirent* entry = ::readdir(d)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    EntryName e;
    e.name = entry->d_name;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      struct stat st;
      if (::fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;  // vanished meanwhile
      e.isDirectory = S_ISDIR(st.st_mode);
      e.isRegularFile = S_ISREG(st.st_mode);
    } else {
      e.isDirectory = type == DT_DIR;
      e.isRegularFile = type == DT_REG;
    }
    out.push_back(std::move(e));
  }
  ::closedir(d);
  return true;
}

}  // namespace talmir::platform
