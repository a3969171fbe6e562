// Bundles in a temporary directory, the archivers run through the program's
// own executor, and real packets made by crashmail.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bundles/archivers.h"
#include "bundles/bundle_hooks.h"
#include "commands/executor.h"
#include "core/app_state.h"
#include "core/log.h"
#include "packets/packet_file.h"
#include "packets/packet_index.h"
#include "support/packet_bytes.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace talmir::bundles_test {

using namespace talmir::testing;

struct BundleFixture {
  TempDir tmp;
  std::string bundleDir = tmp / "out/";
  std::vector<bundles::ArchiverDef> savedArchivers = bundles::archivers;

  BundleFixture() {
    core::appState.startDirectory = tmp.path;
    core::appState.instanceId = 0x1234ABCD;
    core::logSettings.file = tmp / "talmir.log";
    bundles::bundleHooks.runWaited = [](const std::string& line) {
      commands::runCommandLine(line, core::ORIGIN_INTERACTIVE);
      return commands::lastChildResult();
    };
    std::filesystem::create_directories(bundleDir);
  }
  ~BundleFixture() {
    bundles::archivers = savedArchivers;
    bundles::bundleHooks = {};
    core::appState.startDirectory.clear();
    core::logSettings = {};
  }

  // The name this process repacks a bundle under.
  static std::string repackName() {
    char name[24];
    std::snprintf(name, sizeof name, "%08x.qza", unsigned(getpid()));
    return name;
  }

  // Two real packets made by crashmail, of three and two netmails, in `dir`.
  std::vector<std::string> crashmailPackets(const std::string& dir) {
    std::string mail = tmp / "crashmail/";
    writeCrashmailPrefs(mail);
    crashmailExport(mail, {"First subject", "Second subject", "Third subject"});
    writeFile(dir + "0000aaaa.pkt", readFile(mail + "out/01c20010.out"));
    std::filesystem::remove(mail + "out/01c20010.out");
    crashmailExport(mail, {"Fourth subject", "Fifth subject"});
    writeFile(dir + "0000bbbb.pkt", readFile(mail + "out/01c20010.out"));
    return {"0000aaaa.pkt", "0000bbbb.pkt"};
  }

  // Runs a shell command line in `dir`.
  void inDirectory(const std::string& dir, const std::string& command) {
    runShell("cd " + shellQuote(dir) + " && " + command + " >/dev/null 2>&1");
  }
};

inline packets::PacketIndex indexOfFile(const std::string& path) {
  packets::OpenPacket packet;
  packets::PacketIndex index;
  EXPECT_EQ(packets::openPacket(path, packet), 0) << path;
  if (packet.file.isOpen()) {
    EXPECT_EQ(packets::indexPacket(packets::sourceOf(packet), index), 0);
  }
  return index;
}

inline std::vector<std::string> subjectsOf(const std::string& path) {
  std::vector<std::string> subjects;
  packets::PacketIndex index = indexOfFile(path);
  for (const auto& m : index.messages) subjects.emplace_back(packets::subjectOf(index, m));
  return subjects;
}

}  // namespace talmir::bundles_test
