// The bundled demo: made only where it may be, its configuration read without
// complaint, and its every-minute schedule doing what it says.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

int makeDemo(const std::string& dir) {
  std::string script = std::string(TALMIR_SOURCE_DIR) + "/demo/make-demo.sh";
  return std::system(("bash " + shellQuote(script) + " " + shellQuote(dir) + " >/dev/null 2>&1").c_str());
}

// The command lines of the event file's schedule `name`.
std::vector<std::string> scheduleLines(const std::string& eventFile, const std::string& name) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const auto& line : readLines(eventFile)) {
    if (line.rfind("Schedule " + name + " ", 0) == 0) {
      inside = true;
    } else if (inside && line.find("EndSchedule") != std::string::npos) {
      break;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace

TEST(Demo, MadeOnlyWhereNothingWouldBeLost) {
  TempDir root;
  writeFile(root / "mine/notes.txt", "keep me");
  EXPECT_NE(makeDemo(root / "mine"), 0);
  EXPECT_EQ(readFile(root / "mine/notes.txt"), "keep me");
  EXPECT_EQ(listNames(root / "mine"), std::vector<std::string>{"notes.txt"});

  ASSERT_EQ(makeDemo(root / "demo"), 0);
  writeFile(root / "demo/left-over", "");
  ASSERT_EQ(makeDemo(root / "demo"), 0);  // its own directory is made anew
  EXPECT_FALSE(fileExists(root / "demo/left-over"));
  EXPECT_TRUE(fileExists(root / "demo/talmir.cfg"));
}

// Every line of the demo's configuration is understood, and the Heartbeat
// schedule's command really appends the time to its file.
TEST(Demo, ConfigurationIsCleanAndTheHeartbeatBeats) {
  TempDir root;
  const std::string demo = root / "demo";
  ASSERT_EQ(makeDemo(demo), 0);
  std::vector<std::string> beat = scheduleLines(demo + "/events.txt", "Heartbeat");
  ASSERT_FALSE(beat.empty());
  // The schedule's lines as a macro of a copy of the configuration.
  std::string config = readFile(demo + "/talmir.cfg") + "Macro beat, the heartbeat\n";
  for (const auto& line : beat) config += line + "\n";
  writeFile(demo + "/talmir.cfg", config + "endmacro\n");
  auto r = runTalmir({"macro", "beat"}, demo);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  auto beats = readLines(demo + "/log/heartbeat.txt");
  ASSERT_EQ(beats.size(), 1u);
  EXPECT_NE(beats[0].find(":"), std::string::npos) << beats[0];  // a time of day
  for (const auto& line : readLines(demo + "/log/talmir.log"))
    EXPECT_EQ(line.find("keyword"), std::string::npos) << line;
}
