// Small helpers for fuzz targets that work on real files: one scratch
// directory per process (in memory when /dev/shm exists, removed at exit),
// files written and read whole.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace talmir::fuzzing {

inline const std::string& scratchDirectory() {
  // The name is kept apart from the string, which is gone by the time the
  // clean-up at exit runs.
  static char made[64] = "/tmp/talmir-fuzz-XXXXXX";
  static const std::string dir = [] {
    if (::access("/dev/shm", W_OK) == 0) std::snprintf(made, sizeof made, "/dev/shm/talmir-fuzz-XXXXXX");
    if (!::mkdtemp(made)) std::abort();
    std::atexit([] { std::filesystem::remove_all(made); });
    return std::string(made) + "/";
  }();
  return dir;
}

inline void writeBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline bool readBytes(const std::string& path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace talmir::fuzzing
