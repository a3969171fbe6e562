// What the system refused is told with the path and the system's reason, in
// cases that fail for root too: a name in the outbound that should be a
// directory is a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/batch_fixture.h"

namespace talmir::testing {
namespace {

class SystemErrorTest : public BatchTest {};

TEST_F(SystemErrorTest, ACommandTheSystemRefusesNamesThePathAndTheReason) {
  writeFile(root / "report.txt", "attached");
  struct Case {
    const char* inTheWay;  // a file under the name of a directory, below the outbound
    std::vector<std::string> command;
    const char* logged;  // after the outbound's path
  } cases[] = {
      {"01c20001.pnt", {"POLL", "2:450/1.2", "C"}, "Cannot make the directory {out}01c20001.pnt: Not a directory"},
      {"01c20001.pnt", {"REQUEST", "2:450/1.2", "FILES"}, "Cannot make the directory {out}01c20001.pnt: Not a directory"},
      {".talmir", {"SEND", "2:450/3", "C", root / "report.txt"}, "Cannot make the busy flag {out}01c20003.bsy: Not a directory"},
      {".talmir", {"POLL", "2:450/3", "C"}, "Cannot make the busy flag {out}01c20003.bsy: Not a directory"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(out);
    writeFile(out + c.inTheWay, "in the way");
    std::filesystem::remove(root / "talmir.log");
    RunResult r = run(c.command);
    EXPECT_EQ(r.exitCode, 7) << c.command[0];
    std::string line = c.logged;
    line.replace(line.find("{out}"), 5, out);
    EXPECT_TRUE(logHas("+ " + line)) << c.command[0] << " " << c.inTheWay << "\n" << readFile(root / "talmir.log");
  }
}

}  // namespace
}  // namespace talmir::testing
