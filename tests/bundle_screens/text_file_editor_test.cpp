// Viewing and editing text files with the built-in editor or the configured one.
#include "bundle_screens/text_file_editor.h"

#include <gtest/gtest.h>

#include "bundles/bundle_fixture.h"
#include "config/settings.h"
#include "ui/headless_ui.h"
#include "ui/text_editor.h"

using namespace talmir;
using namespace talmir::bundles;
using namespace talmir::bundles_test;
using namespace talmir::testing::keys;
namespace headless = platform::headless;

namespace {

struct TextFileTest : BundleFixture, HeadlessUi {
  std::string path = tmp / "out/01c20010.flo";
  TextFileWindow where{10, 5, 60, 12, 0x47, 0x4E, 0x4F};

  ~TextFileTest() override { config::settings = config::Settings{}; }

  auto start(bool viewOnly) {
    return startUi([this, viewOnly] { return editTextFile(path, where, viewOnly); });
  }
};

}  // namespace

TEST_F(TextFileTest, ViewerShowsEveryLineAndChangesNothing) {
  writeFile(path, "^/files/a.zip\r\n/files/b.zip\n#/files/c.zip");  // line ends of every kind
  auto running = start(true);
  EXPECT_EQ(headless::screenText(6, 11, 13), "^/files/a.zip");
  EXPECT_EQ(headless::screenText(7, 11, 12), "/files/b.zip");
  EXPECT_EQ(headless::screenText(8, 11, 13), "#/files/c.zip");
  EXPECT_TRUE(headless::screenText(5, 12, 40).find("01c20010.flo") != std::string::npos);
  press({charKey('x'), F1});
  EXPECT_EQ(finish(running, {Esc}), 0u);
  EXPECT_EQ(readFile(path), "^/files/a.zip\r\n/files/b.zip\n#/files/c.zip");
}

TEST_F(TextFileTest, EditedLinesAreWrittenBackWithCrLf) {
  writeFile(path, "one\ntwo\r\nthree\r\n");
  auto running = start(false);
  press({Down, F1});  // "two" goes
  EXPECT_EQ(finish(running, {F2}), 0u);
  EXPECT_EQ(readFile(path), "one\r\nthree\r\n");
  EXPECT_EQ(listNames(tmp / "out"), std::vector<std::string>{"01c20010.flo"});
}

TEST_F(TextFileTest, DiscardedChangesLeaveTheFile) {
  writeFile(path, "one\r\ntwo\r\n");
  auto running = start(false);
  press({F1, Esc});
  EXPECT_EQ(finish(running, {Enter}), ui::TEXT_DISCARDED + 1);
  EXPECT_EQ(readFile(path), "one\r\ntwo\r\n");
}

TEST_F(TextFileTest, FileOfManyLongLinesKeepsThemAll) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "/files/" + std::string(300, 'a' + i % 26) + "\r\n";
  writeFile(path, text);
  auto running = start(false);
  EXPECT_EQ(finish(running, {F2}), 0u);
  EXPECT_EQ(readFile(path), text);
}

TEST_F(TextFileTest, ConfiguredEditorRunsOnTheQuotedPath) {
  path = tmp / "out/it's a flow.flo";
  writeFile(path, "old\r\n");
  config::settings.editor = "printf 'new\\r\\n' > %s";
  EXPECT_EQ(editTextFile(path, where, false), 0u);
  EXPECT_EQ(readFile(path), "new\r\n");
}

TEST_F(TextFileTest, MissingFileIsAFileProblem) {
  EXPECT_EQ(editTextFile(tmp / "out/missing.flo", where, true), 7u);
}
