// Names on disk in a real terminal. Under a UTF-8 locale a UTF-8 file name
// typed into the Send dialog reaches the flow file byte for byte, and real
// binkd delivers the file under that name. Under the C locale the program
// still draws, with ASCII stand-ins and "?" for what the locale cannot show.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/binkd_pair.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

// Cyrillic, then two wide CJK characters.
const std::string kName = "\u041E\u0442\u0447\u0451\u0442 \u65E5\u672C.txt";

bool onlyAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

TEST(Utf8NamesInTmux, TypedNameReachesTheFlowFileAndBinkdDeliversIt) {
  TempDir root;
  for (auto dir : {"a/outb", "a/inb", "b/outb", "b/inb"}) fs::create_directories(root / dir);
  const std::string aOut = root / "a/outb/";
  writeFile(root / "talmir.cfg", "outbound " + aOut + "\nlogfile " + root.path +
                                     "talmir.log\nadress 2:450/16\ndomain 1-6 fidonet outb nodelist\nBinkleyMode\n");
  const std::string path = root / ("files/" + kName);
  writeFile(path, "report\n");
  TmuxSession tmux(root.path);
  startTalmir(tmux, root.path);
  ASSERT_TRUE(tmux.screenContains("Address/Node")) << tmux.screen();

  tmux.send("M-s");
  ASSERT_TRUE(tmux.screenContains("Send files to node")) << tmux.screen();
  tmux.send("2:450/17", true);
  tmux.send("Enter");  // no nodelist configured: nothing is asked about the node
  ASSERT_TRUE(tmux.screenContains("Select flavour")) << tmux.screen();
  tmux.send("c", true);  // Crash from the flavour menu
  ASSERT_TRUE(tmux.screenContains("Enter filename")) << tmux.screen();
  tmux.send(path, true);
  EXPECT_TRUE(tmux.screenContains(kName)) << tmux.screen();
  tmux.send("Enter");
  tmux.send("Enter");
  ASSERT_TRUE(waitUntil([&] { return fileExists(aOut + "01c20011.clo"); })) << tmux.screen();
  EXPECT_EQ(readFile(aOut + "01c20011.clo"), path + "\r\n");
  EXPECT_TRUE(waitUntil([&] { return readFile(root / "talmir.log").find(kName) != std::string::npos; }))
      << readFile(root / "talmir.log");
  EXPECT_EQ(endTalmir(tmux, root.path), "0\n");

  const std::string binkd = findBinkd();
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (scripts/install-deps.sh installs it)";
  Listener portOfB;
  ASSERT_GT(portOfB.port, 0);
  const int bPort = portOfB.port;
  portOfB.close();
  writeFile(root / "a.cfg", binkdConfig(root / "a", "2:450/16",
                                        "node 2:450/17@fidonet 127.0.0.1:" + std::to_string(bPort) + " -\n", ""));
  writeFile(root / "b.cfg", binkdConfig(root / "b", "2:450/17", "node 2:450/16@fidonet -\n",
                                        "listen 127.0.0.1:" + std::to_string(bPort) + "\n"));
  Program answering, calling;
  answering.start({binkd, "-s", root / "b.cfg"}, root / "b/console.log");
  ASSERT_TRUE(
      waitUntil([&] { return readFile(root / "b/console.log").find("listen on") != std::string::npos; }, 15))
      << readFile(root / "b/console.log");
  calling.start({binkd, "-p", root / "a.cfg"}, root / "a/console.log");
  EXPECT_TRUE(waitUntil([&] { return calling.ended(); }, 30)) << readFile(root / "a/console.log");
  calling.stop();
  answering.stop();
  EXPECT_EQ(listNames(root / "b/inb/"), std::vector<std::string>{kName}) << readFile(root / "b/binkd.log");
  EXPECT_EQ(readFile(root / ("b/inb/" + kName)), "report\n");
}

TEST(Utf8NamesInTmux, CLocaleDrawsWithStandInsAndQuestionMarks) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\ndomain 1-6 fidonet out nodelist\n");
  writeFile(dir / ("files/" + kName), "report\n");
  writeFile(dir / "out/01c20010.flo", dir / ("files/" + kName) + "\r\n");
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path, "TERM=tmux-256color LC_ALL=C");
  ASSERT_TRUE(tmux.screenContains("Address/Node")) << tmux.screen();
  EXPECT_TRUE(onlyAscii(tmux.screen())) << tmux.screen();
  // Frames and arrows as their ASCII stand-ins.
  EXPECT_NE(tmux.screen().find("+===Overview===="), std::string::npos) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Status---^"), std::string::npos) << tmux.screen();

  tmux.send("DC");  // no nodelist configured: no question about the node
  ASSERT_TRUE(tmux.screenContains("Files on Hold:")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Unfreeze")) << tmux.screen();
  tmux.send("v", true);
  // Each character the locale cannot show is one "?", a wide one in two cells.
  EXPECT_TRUE(tmux.screenContains("files/????? ? ? .txt")) << tmux.screen();
  EXPECT_TRUE(onlyAscii(tmux.screen())) << tmux.screen();
  tmux.send("Escape");
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return tmux.screen().find("Files on Hold:") == std::string::npos; }))
      << tmux.screen();
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}

}  // namespace
}  // namespace talmir::testing
