// A scratch system for running the real talmir in batch mode: configuration,
// outbound, log and rescan flag in one temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace talmir::testing {

class BatchTest : public ::testing::Test {
 protected:
  TempDir root;
  std::string out;  // the main outbound directory, closing "/"

  void SetUp() override {
    out = root / "out/";
    writeFile(out + ".keep", "");
    writeFile(root / "rescan.flg", "");
    writeConfig("");
  }

  // The base configuration (own address 2:450/16, zone 1 in domain "out")
  // followed by `extra` lines.
  void writeConfig(const std::string& extra) {
    writeFile(root / "TALMIR.CFG", "outbound " + out +
                                       "\n"
                                       "adress 2:450/16\n"
                                       "logfile " +
                                       (root / "talmir.log") +
                                       "\n"
                                       "rescan " +
                                       (root / "rescan.flg") +
                                       "\n"
                                       "BinkleyMode\n"
                                       "domain 1 fidonet out nodelist\n" +
                                       extra);
  }

  RunResult run(const std::vector<std::string>& args) { return runTalmir(args, root.path, {}, 30); }

  // Names in a directory, without the program's work directory.
  static std::vector<std::string> mailNames(const std::string& dir) {
    std::vector<std::string> kept;
    for (auto& name : listNames(dir))
      if (name != ".talmir") kept.push_back(name);
    return kept;
  }

  // Log lines without their time stamps.
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (auto& line : readLines(root / "talmir.log")) lines.push_back(stripLogTime(line));
    return lines;
  }
  bool logHas(const std::string& line) {
    for (auto& l : logLines())
      if (l == line) return true;
    return false;
  }
  bool logContains(const std::string& text) {
    for (auto& l : logLines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  // A packet with a 58-byte header (its first byte `tag`), a body and the end marker.
  static std::string packet(char tag, const std::string& body) {
    std::string header(58, '\0');
    header[0] = tag;
    return header + body + std::string(2, '\0');
  }
};

}  // namespace talmir::testing
