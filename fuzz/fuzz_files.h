// Small helpers for fuzz targets that work on real files: one scratch
// directory per process (in memory when /dev/shm exists), files written and
// read whole.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace talmir::fuzzing {

inline const std::string& scratchDirectory() {
  static const std::string dir = [] {
    std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/talmir-fuzz-XXXXXX";
    char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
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
