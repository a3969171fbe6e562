// A real outbound in a temporary directory: own address 2:450/100, main
// outbound "out/" (zone 2), domain "out" for zones 1-6 and "other" for zones
// 99 (its default zone, in "other/") and 100.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "ftn/address.h"
#include "ftn/domains.h"
#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"

namespace talmir::outbound_test {

using talmir::testing::fileExists;
using talmir::testing::listNames;
using talmir::testing::readFile;
using talmir::testing::writeFile;

struct OutboundFixture : ::testing::Test {
  talmir::testing::TempDir tmp;
  std::string out;                 // the main outbound, closing "/"
  std::vector<std::string> panel;  // '+' and '~' log lines as the overview panel gets them

  void SetUp() override {
    out = talmir::testing::useTemporaryOutbound(tmp.path);
    core::appState.batchMode = false;
    // An upper-case outbound name: zone directories are found ignoring case.
    ftn::domains = {{"fidonet", "OUT", "nodelist", "1-6"}, {"othernet", "other", "other", "99-100"}};
    auto& state = outbound::outboundState;
    state = outbound::OutboundState{};
    state.missingFlagWaits = 3;
    state.missingFlagWaitMs = 20;
    state.touchRetries = 5;
    state.touchRetryMs = 20;
    core::setOverviewSink([this](const std::string& line, uint8_t) { panel.push_back(line); });
  }

  void TearDown() override {
    core::setOverviewSink(nullptr);
    talmir::testing::forgetTemporaryOutbound();
    outbound::outboundState = outbound::OutboundState{};
  }

  void put(const std::string& relative, const std::string& content = "x") {
    writeFile(tmp.path + relative, content);
  }
  std::string text(const std::string& relative) { return readFile(tmp.path + relative); }
  bool exists(const std::string& relative) { return fileExists(tmp.path + relative); }
  // Names in a directory, without the work directory (see workFiles).
  std::vector<std::string> names(const std::string& relative = "out/") {
    std::vector<std::string> all = listNames(tmp.path + relative), kept;
    for (auto& name : all)
      if (name != ".talmir") kept.push_back(name);
    return kept;
  }
  // What is left in the main outbound's work directory; empty after every finished change.
  std::vector<std::string> workFiles() { return listNames(out + ".talmir/"); }
  std::string logText() { return readFile(tmp.path + "talmir.log"); }

  // Scans and answers the entry of the address text, or null.
  outbound::NodeEntry* scanned(const std::string& address) {
    outbound::scanOutbound();
    return entryOf(address);
  }
  outbound::NodeEntry* entryOf(const std::string& address) {
    for (auto& entry : outbound::nodes)
      if (ftn::formatAddress(outbound::addressOf(entry)) == address) return &entry;
    return nullptr;
  }
};

// A packet of a 58-byte header (filled with `tag`), `body` and the end marker.
inline std::string packet(char tag, const std::string& body) {
  return std::string(58, tag) + body + std::string(2, '\0');
}

// Holds the process's file size limit at `bytes` (a full disk in small), with
// the signal that would end the process ignored.
struct FileSizeLimit {
  rlimit old{};
  struct sigaction oldAction {};
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldAction);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &oldAction, nullptr);
  }
};

}  // namespace talmir::outbound_test
