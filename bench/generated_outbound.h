// A generated outbound for the benchmarks: `nodes` destinations with three
// files each, a hundred of them points, a tenth each in two zone directories;
// made under $TMPDIR (default /tmp).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "core/app_state.h"
#include "ftn/address.h"
#include "ftn/domains.h"

namespace talmir::bench {

namespace fs = std::filesystem;

constexpr int POINTS = 100;

inline void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string hex8(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

inline void writeNodeFiles(const fs::path& dir, const std::string& base) {
  writeFile(dir / (base + ".hlo"), "^/var/spool/files/" + base + ".zip\r\n");
  writeFile(dir / (base + ".hut"), std::string(58, 'H') + std::string(40, 'm') + std::string(2, '\0'));
  writeFile(dir / (base + ".req"), "FILES\r\n");
}

// An outbound of `nodes` destinations under `root`, and the settings that point at it.
inline void generateOutbound(const fs::path& root, int nodes) {
  fs::remove_all(root);
  fs::path main = root / "out", zone1 = root / "out.001", zone3 = root / "out.003";
  for (const auto& dir : {main, zone1, zone3}) fs::create_directories(dir);
  int inZone = nodes / 10;
  int plain = nodes - POINTS;
  for (int i = 0; i < plain; ++i) {
    unsigned net = 100 + i / 1000, node = i % 1000;
    const fs::path& dir = i < inZone ? zone1 : i < 2 * inZone ? zone3 : main;
    writeNodeFiles(dir, hex8(net << 16 | node));
  }
  for (int p = 0; p < POINTS; ++p) {
    fs::path pointDir = main / (hex8(5000u << 16 | (p / 10)) + ".pnt");
    fs::create_directories(pointDir);
    writeNodeFiles(pointDir, hex8(p % 10 + 1));
  }
  config::settings = config::Settings{};
  config::settings.outboundDir = main.string() + "/";
  core::appState.outboundParent = root.string() + "/";
  core::appState.verbose = false;
  ftn::ownAddress = {2, 450, 1};
  ftn::domains = {{"fidonet", "out", "nodelist", "1-6"}};
}

struct GeneratedOutbound {
  fs::path root;
  explicit GeneratedOutbound(int nodes) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/talmir-bench-XXXXXX";
    root = mkdtemp(pattern.data());
    generateOutbound(root, nodes);
  }
  ~GeneratedOutbound() { fs::remove_all(root); }
};

}  // namespace talmir::bench
