// A scratch system for the commands that only show: a configuration that
// matches useTemporaryOutbound's settings, the real binary, and Python to
// read what it prints as a JSON or CSV reader would.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/outbound_setup.h"
#include "support/test_support.h"

namespace talmir::testing {

class ShellTest : public ::testing::Test {
 protected:
  TempDir root;
  std::string out;

  void SetUp() override {
    out = useTemporaryOutbound(root.path);
    writeConfig("");
  }
  void TearDown() override { forgetTemporaryOutbound(); }

  void writeConfig(const std::string& extra) {
    writeFile(root / "talmir.cfg", "outbound " + out + "\nadress 2:450/100\nlogfile " +
                                       (root / "talmir.log") +
                                       "\ndomain 1-6 fidonet out nodelist\nBinkleyMode\n" + extra);
  }

  // Runs talmir from elsewhere, with TALMIR naming the configuration's directory.
  RunResult run(const std::vector<std::string>& args) {
    return runTalmir(args, "/", {{"TALMIR", root.path}}, 60);
  }

  // Runs a Python script on `text` (its first argument is the file holding
  // it); answers what it printed, one entry a line.
  std::vector<std::string> python(const std::string& script, const std::string& text) {
    std::string input = root / "python-input";
    writeFile(input, text);
    RunResult r = runProgram("/usr/bin/python3", {"-c", script, input}, root.path, {}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return splitLines(r.out);
  }

  // JSON rows as "key=value" texts per object, values as JSON writes them
  // (strings quoted, null, true, numbers): one map per array element.
  std::vector<std::map<std::string, std::string>> jsonObjects(const std::string& text) {
    std::vector<std::map<std::string, std::string>> objects;
    auto lines = python(
        "import json,sys\n"
        "for o in json.load(open(sys.argv[1])):\n"
        "  print('\\t'.join(k + '=' + json.dumps(v) for k, v in o.items()))\n",
        text);
    for (const auto& line : lines) {
      std::map<std::string, std::string> object;
      size_t start = 0;
      while (start <= line.size()) {
        size_t tab = line.find('\t', start);
        std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        size_t equals = field.find('=');
        object[field.substr(0, equals)] = field.substr(equals + 1);
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      objects.push_back(object);
    }
    return objects;
  }
};

}  // namespace talmir::testing
