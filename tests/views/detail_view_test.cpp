// The detail view and its file menu on the headless screen, each action
// checked by its effect on the outbound.
#include "views/detail_view.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "bundles/bundle_hooks.h"
#include "commands/executor.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "outbound/node_entry.h"
#include "outbound/scanner.h"
#include "outbound/status_text.h"
#include "support/outbound_setup.h"
#include "support/packet_bytes.h"
#include "support/test_support.h"
#include "support/tmux_session.h"
#include "ui/headless_ui.h"
#include "views/flow_file_list.h"

using namespace talmir;
using namespace talmir::testing;
using namespace talmir::testing::keys;
namespace headless = platform::headless;

namespace {

// 2:450/16 lives in out/ under 01c20010; own address 2:450/100.
struct DetailViewTest : HeadlessUi {
  TempDir tmp;
  std::string out;

  void SetUp() override {
    HeadlessUi::SetUp();
    out = useTemporaryOutbound(tmp.path);
    core::appState.startDirectory = tmp.path;
    // A nodelist is configured, but its index knows none of these nodes: the
    // "not found" question is asked.
    config::settings.nodelistDir = tmp.path;
    config::settings.nodelistEnabled = true;
    bundles::bundleHooks.runWaited = [](const std::string& line) {
      commands::runCommandLine(line, core::ORIGIN_INTERACTIVE);
      return commands::lastChildResult();
    };
  }
  void TearDown() override {
    bundles::bundleHooks = {};
    core::appState.startDirectory.clear();
    forgetTemporaryOutbound();
    HeadlessUi::TearDown();
  }

  size_t indexOf(const std::string& address) {
    outbound::scanOutbound();
    for (size_t i = 0; i < outbound::nodes.size(); ++i)
      if (ftn::formatAddress(outbound::addressOf(outbound::nodes[i])) == address) return i;
    ADD_FAILURE() << address << " not listed";
    return 0;
  }

  // Opens the view of the node and answers the nodelist's notice.
  auto open(const std::string& address = "2:450/16") {
    size_t index = indexOf(address);
    auto running = startUi([index] { return views::openDetailView(index); });
    EXPECT_TRUE(shownOnScreen("Node not found in list, use anyway ?"));
    press({Enter});
    EXPECT_TRUE(shownOnScreen("Files on Hold:"));
    return running;
  }

  // Moves the bar from the first row to the file's row and opens its menu.
  void menuOf(int row) {
    for (int i = 0; i < row; ++i) press({Down});
    press({Enter});
    EXPECT_TRUE(shownOnScreen("Unfreeze"));
  }

  // Names in a directory, without TALMIR's work directory.
  std::vector<std::string> names(const std::string& relative = "out/") {
    std::vector<std::string> kept;
    for (auto& name : listNames(tmp / relative))
      if (name != ".talmir") kept.push_back(name);
    return kept;
  }
};

// A process id that runs no process now: a child that has ended.
long endedProcessId() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string localTimeText(time_t when) {
  char text[32];
  tm t;
  localtime_r(&when, &t);
  strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &t);
  return text;
}

}  // namespace

TEST_F(DetailViewTest, ShowsTheFilesAndHoldsTheBusyFlagMeanwhile) {
  writeFile(out + "01c20010.cut", packetBytes({}));
  writeFile(out + "01c20010.clo", "/files/a.zip\r\n");
  auto running = open();
  EXPECT_TRUE(shownOnScreen("Detail View"));
  EXPECT_TRUE(shownOnScreen(out + "01c20010.clo"));
  EXPECT_TRUE(shownOnScreen(out + "01c20010.cut"));
  EXPECT_EQ(headless::screenText(24, 0, 48), views::DETAIL_STATUS_TEXT);
  // The process id first, as the mailer writes it, then what marks the flag as ours.
  EXPECT_EQ(readFile(out + "01c20010.bsy").rfind(std::to_string(getpid()) + "\nTALMIR ", 0), 0u);
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.clo", "01c20010.cut"}));
}

TEST_F(DetailViewTest, BusyNodeAndVanishedFiles) {
  writeFile(out + "01c20010.cut", packetBytes({}));
  // The flag of a process that runs (this one, not as TALMIR): busy indeed, no question.
  const std::string running = std::to_string(getpid()) + "\n";
  writeFile(out + "01c20010.bsy", running);
  EXPECT_EQ(views::openDetailView(indexOf("2:450/16")), 8);
  EXPECT_EQ(readFile(out + "01c20010.bsy"), running);
  std::filesystem::remove(out + "01c20010.bsy");
  size_t index = indexOf("2:450/16");
  std::filesystem::remove(out + "01c20010.cut");
  EXPECT_EQ(views::openDetailView(index), 5);
  EXPECT_TRUE(core::appState.outboundChanged[core::ORIGIN_INTERACTIVE]);
  EXPECT_TRUE(names().empty());
}

TEST_F(DetailViewTest, FlavourChangeJoinsAnExistingPacket) {
  auto messages = numberedMessages(2);
  writeFile(out + "01c20010.cut", packetBytes({messages[0]}));
  writeFile(out + "01c20010.hut", packetBytes({messages[1]}));
  auto running = open();
  menuOf(1);
  press({charKey('c')});
  EXPECT_FALSE(shownOnScreen(out + "01c20010.hut"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.cut"});
  EXPECT_EQ(readFile(out + "01c20010.cut"), packetBytes(messages));
  // The change is logged with its node, as the menus' and batch changes are.
  EXPECT_NE(readFile(tmp / "talmir.log").find("Changed 2:450/16 H to C: 01c20010.hut"), std::string::npos);
}

TEST_F(DetailViewTest, FreezeUnfreezeAndNotPossible) {
  writeFile(out + "01c20010.$$0", std::string("\x03\x00", 2));
  writeFile(out + "01c20010.clo", "/files/a.zip\r\n");
  auto running = open();
  menuOf(1);  // the flow file
  press({charKey('f')});
  EXPECT_TRUE(shownOnScreen(out + "01c20010.ulo"));
  menuOf(0);  // the counter
  press({charKey('f')});
  EXPECT_TRUE(shownOnScreen("Operation not possible with this entry"));
  press({Enter, Down});
  press({Enter, charKey('z')});
  EXPECT_TRUE(shownOnScreen(out + "01c20010.clo"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.$$0", "01c20010.clo"}));
}

TEST_F(DetailViewTest, DeleteTakesTheMarkedFilesOfAFlowFileWithIt) {
  writeFile(tmp / "files/sent.pkt", "x");
  writeFile(tmp / "files/keep.zip", "x");
  writeFile(out + "01c20010.hlo", "^" + tmp.path + "files/sent.pkt\r\n" + tmp.path + "files/keep.zip\r\n");
  writeFile(out + "01c20010.req", "FILES\r\n");
  auto running = open();
  menuOf(0);
  press({charKey('t')});
  EXPECT_TRUE(shownOnScreen("Really delete this entry ?"));
  press({Enter});
  EXPECT_FALSE(shownOnScreen(out + "01c20010.hlo"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.req"});
  EXPECT_EQ(names("files/"), std::vector<std::string>{"keep.zip"});
}

TEST_F(DetailViewTest, ReaddressMovesTheFileToTheTarget) {
  writeFile(out + "01c20010.cut", packetBytes({}));
  writeFile(out + "01c20010.req", "FILES\r\n");
  auto running = open();
  menuOf(0);
  press({charKey('r')});
  EXPECT_TRUE(shownOnScreen("READDRESS MAIL"));
  typeText("2:450/17");
  press({Enter});
  EXPECT_TRUE(shownOnScreen("Node not found in list, use anyway ?"));
  press({Enter});
  EXPECT_TRUE(shownOnScreen("Really rename mail packet(s) ?"));
  press({Enter});
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.req", "01c20011.cut"}));
}

TEST_F(DetailViewTest, ReaddressOfAFileToItsOwnNodeSaysSo) {
  writeFile(out + "01c20010.cut", packetBytes({}));
  auto running = open();
  menuOf(0);
  press({charKey('r')});
  typeText("2:450/16");
  press({Enter});
  if (shownOnScreen("use anyway ?")) press({Enter});
  EXPECT_TRUE(shownOnScreen(core::resultMessage(core::RC_IDENTICAL_ADDRESSES)));
  EXPECT_FALSE(shownOnScreen("Really rename"));
  EXPECT_FALSE(shownOnScreen("File does not exist"));
  press({Enter});
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.cut"});
}

TEST_F(DetailViewTest, ViewPacketDeletesAMessageUnderTheBusyFlag) {
  auto messages = numberedMessages(3);
  writeFile(out + "01c20010.cut", packetBytes(messages));
  auto running = open();
  menuOf(0);
  press({charKey('v')});
  EXPECT_TRUE(shownOnScreen("Packet contains 3 messages"));
  EXPECT_TRUE(fileExists(out + "01c20010.bsy"));
  press({Space, Esc, Enter});
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(readFile(out + "01c20010.cut"), packetBytes({messages[1], messages[2]}));
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.cut"});
}

// Every change of mail is logged with its node: messages deleted from a
// packet of the node, and from a packet a flow file of the node sends.
TEST_F(DetailViewTest, DeletedMessagesAreLoggedWithTheNodeAndWhatWent) {
  writeFile(out + "01c20010.cut", packetBytes(numberedMessages(3)));
  auto running = open();
  menuOf(0);
  press({charKey('v'), Space, Down, Space, Esc, Enter});
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_NE(readFile(tmp / "talmir.log").find("TALMIR  Deleted 2:450/16 messages: 2 of 3 in 01c20010.cut"),
            std::string::npos)
      << readFile(tmp / "talmir.log");

  std::filesystem::remove(out + "01c20010.cut");
  writeFile(tmp / "files/0000aaaa.pkt", packetBytes(numberedMessages(1)));
  writeFile(out + "01c20010.flo", "^" + tmp.path + "files/0000aaaa.pkt\r\n");
  running = open();
  menuOf(0);
  press({charKey('v'), Enter, Space, Esc, Enter, Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_NE(readFile(tmp / "talmir.log")
                .find("Deleted 2:450/16 messages: 1 of 1 in " + tmp.path +
                      "files/0000aaaa.pkt (none left: the packet is removed)"),
            std::string::npos)
      << readFile(tmp / "talmir.log");
}

TEST_F(DetailViewTest, FlowFileListShowsSizesAndOpensPacketsAndBundles) {
  writeFile(tmp / "files/0000aaaa.pkt", packetBytes(numberedMessages(2)));
  writeFile(tmp / "staging/0000bbbb.pkt", packetBytes(numberedMessages(4)));
  runShell("cd " + shellQuote(tmp / "staging") + " && zip -j -q " + shellQuote(tmp / "files/0000fffe.sa1") +
           " 0000bbbb.pkt");
  writeFile(out + "01c20010.flo", "^" + tmp.path + "files/0000aaaa.pkt\r\n;\r\n#" + tmp.path +
                                      "files/0000fffe.sa1\n" + tmp.path + "files/gone.txt\r\n");
  auto running = open();
  menuOf(0);
  press({charKey('v')});
  EXPECT_TRUE(shownOnScreen(views::flowListRow("^" + tmp.path + "files/0000aaaa.pkt", 80)));
  EXPECT_TRUE(shownOnScreen(" FileName "));
  std::string gone = views::flowListRow(tmp.path + "files/gone.txt", 80);
  EXPECT_NE(gone.find("          -           -"), std::string::npos) << gone;
  EXPECT_TRUE(shownOnScreen(gone));
  press({Enter});
  EXPECT_TRUE(shownOnScreen("Packet contains 2 messages"));
  press({Esc, Down, Enter});
  EXPECT_TRUE(shownOnScreen("0000bbbb.pkt"));
  press({Enter});
  EXPECT_TRUE(shownOnScreen("Packet contains 4 messages"));
  press({Esc, Esc, Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

// Names in flow files are UTF-8 as the file system holds them: each shown as
// its characters, a wide one in two cells, a combining mark on its letter, a
// byte that is no UTF-8 as "?", and every row's size in the same column.
TEST_F(DetailViewTest, FlowFileListShowsUtf8NamesInTheirColumns) {
  const std::string names[] = {
      "\u041E\u0442\u0447\u0451\u0442.txt",  // Cyrillic
      "\u65E5\u672C\u8A9E.txt",                 // wide CJK
      "cafe\u0301.txt",                           // combining acute
      "bad\xFFname.txt",                          // not UTF-8
  };
  std::string flow;
  for (const std::string& name : names) {
    writeFile(tmp / ("files/" + name), "12345");
    flow += tmp.path + "files/" + name + "\r\n";
  }
  writeFile(out + "01c20010.flo", flow);
  auto running = open();
  menuOf(0);
  press({charKey('v')});
  const std::string shown[] = {names[0], names[1], names[2], "bad?name.txt"};
  int sizeColumn = -1;
  for (const std::string& name : shown) {
    int row = -1;
    for (int r = 0; r < 25 && row < 0; ++r)
      if (headless::screenLine(r).find(tmp.path + "files/" + name + " ") != std::string::npos) row = r;
    ASSERT_GE(row, 0) << name << "\n" << headless::screenLines()[3];
    const int column = static_cast<int>(headless::screenLineBytes(row).find("         5  "));
    if (sizeColumn < 0) sizeColumn = column;
    EXPECT_EQ(column, sizeColumn) << name;
  }
  EXPECT_GT(sizeColumn, 0);
  press({Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(DetailViewTest, EditWritesTheFlowFileBackAndEmptyFileSaysSo) {
  writeFile(out + "01c20010.clo", "/files/a.zip\r\n/files/b.zip\r\n");
  writeFile(out + "01c20010.hlo", "");
  auto running = open();
  menuOf(0);
  press({charKey('e')});
  EXPECT_TRUE(shownOnScreen("Edit file, F1:delete line, ENTER:insert line, F2:save, ESC:cancel"));
  press({F1, F2});
  EXPECT_EQ(readFile(out + "01c20010.clo"), "/files/b.zip\r\n");
  menuOf(1);
  press({charKey('v')});
  EXPECT_TRUE(shownOnScreen("File is empty"));
  press({Enter});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(DetailViewTest, ShowsTheMailersHoldAndCalls) {
  time_t until = time(nullptr) + 3600;
  writeFile(out + "01c20010.cut", packetBytes({}));
  writeFile(out + "01c20010.hld", std::to_string(until));
  writeFile(out + "01c20010.try", std::string("\1\0\3\0\x12", 5) + "Connection refused");
  auto running = open();
  EXPECT_TRUE(shownOnScreen("Mailer holds its calls until " + localTimeText(until)));
  EXPECT_TRUE(shownOnScreen("Mailer's calls: 3 failed, 1 connected; last: Connection refused"));
  EXPECT_FALSE(shownOnScreen("Busy flag"));  // its own flag is not the mailer's state
  EXPECT_TRUE(shownOnScreen(out + "01c20010.cut"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  // A hold that is over is not shown.
  writeFile(out + "01c20010.hld", std::to_string(time(nullptr) - 5));
  running = open();
  EXPECT_FALSE(shownOnScreen("Mailer holds its calls"));
  EXPECT_EQ(finish(running, {Esc}), 0);
}

// A busy flag whose process is gone: shown stale, removed after the question
// (then the node is held and shown), kept on "no" or when it changed meanwhile.
TEST_F(DetailViewTest, StaleBusyFlagIsRemovedOnlyAfterTheQuestion) {
  enum class Answer { YES, NO, YES_BUT_REPLACED };
  for (Answer answer : {Answer::NO, Answer::YES_BUT_REPLACED, Answer::YES}) {
    SCOPED_TRACE(static_cast<int>(answer));
    writeFile(out + "01c20010.cut", packetBytes({}));
    const long gone = endedProcessId();
    writeFile(out + "01c20010.bsy", std::to_string(gone) + "\n");
    size_t index = indexOf("2:450/16");
    EXPECT_EQ(outbound::statusText(outbound::nodes[index].status), "--BC--------");
    auto running = startUi([index] { return views::openDetailView(index); });
    EXPECT_TRUE(shownOnScreen("Node not found in list, use anyway ?"));
    press({Enter});
    EXPECT_TRUE(shownOnScreen("Busy flag 01c20010.bsy: process " + std::to_string(gone) +
                              ", which no longer runs (stale)"));
    EXPECT_TRUE(shownOnScreen("Remove the stale busy flag 01c20010.bsy ?"));
    std::string kept;
    if (answer == Answer::YES_BUT_REPLACED) {
      // Another mailer's flag under that name now: not the one the operator was asked about.
      std::filesystem::remove(out + "01c20010.bsy");
      kept = std::to_string(endedProcessId()) + "\n";
      writeFile(out + "01c20010.bsy", kept);
    }
    if (answer == Answer::NO) {
      kept = std::to_string(gone) + "\n";
      EXPECT_EQ(finish(running, {Esc}), 8);
    } else if (answer == Answer::YES_BUT_REPLACED) {
      EXPECT_EQ(finish(running, {Enter}), 8);
    } else {
      press({Enter});
      EXPECT_TRUE(shownOnScreen("Files on Hold:"));
      // Held by this process while the operator looks.
      EXPECT_EQ(readFile(out + "01c20010.bsy").rfind(std::to_string(getpid()) + "\nTALMIR ", 0), 0u);
      EXPECT_EQ(finish(running, {Esc}), 0);
    }
    if (kept.empty()) {
      EXPECT_EQ(names(), std::vector<std::string>{"01c20010.cut"});
      EXPECT_NE(readFile(tmp / "talmir.log").find("Removed the stale busy flag of 2:450/16: 01c20010.bsy"),
                std::string::npos);
    } else {
      EXPECT_EQ(readFile(out + "01c20010.bsy"), kept);
    }
  }
}
