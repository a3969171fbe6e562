#include "config/config_reader.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "bundles/archivers.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "ftn/address.h"
#include "ftn/domains.h"
#include "monitor/line_entry.h"
#include "platform/files.h"
#include "support/test_support.h"
#include "ui/colours.h"

using namespace talmir;
using talmir::testing::TempDir;
namespace tt = talmir::testing;

namespace {

struct ConfigFixture : ::testing::Test {
  TempDir dir;
  std::string oldDirectory;
  std::vector<bundles::ArchiverDef> oldArchivers;

  void SetUp() override {
    oldDirectory = platform::currentDirectory();
    oldArchivers = bundles::archivers;
    platform::changeDirectory(dir.path);
    reset();
  }
  void TearDown() override {
    platform::changeDirectory(oldDirectory);
    bundles::archivers = oldArchivers;
    reset();
  }
  static void reset() {
    config::settings = {};
    ftn::domains.clear();
    monitor::lines.clear();
    core::logSettings = {};
    ui::colourSets = {};
    core::appState.autoMode = true;
    core::appState.batchMode = false;
    core::appState.verbose = false;
    core::appState.configFromEnvironment = false;
    core::appState.configDirectory.clear();
  }
  bool read(const std::string& text, const char* name = "talmir.cfg") {
    tt::writeFile(dir / name, text);
    return app::loadConfiguration();
  }
};

}  // namespace

TEST(PrepareLine, MarksTheEnd) {
  struct Case {
    const char* raw;
    const char* prepared;
  } cases[] = {
      {"logfile /log/x.log   ; the log\n", "logfile /log/x.log|"},
      {"; comment\n", ""},
      {"ab", ""},
      {"ab\n", "ab|"},
      {"BinkleyMode", "BinkleyMode|"},
      {"outbound\r\n", "outbound|"},
      {"  snoop on\t \n", "  snoop on\t|"},
  };
  for (const auto& c : cases) EXPECT_EQ(config::prepareLine(c.raw), c.prepared) << c.raw;
}

TEST_F(ConfigFixture, KeywordsFillSettings) {
  ASSERT_TRUE(
      read("Outbound /mail/out\n"
           "adress 2:450/100.5@fidonet\n"
           "logfile /log/x.log ; the log\n"
           "rescan /mail/rescan.flg\n"
           "verbose Yes\n"
           "autoscan 0\n"
           "flagscan 5\n"
           "screenblank 30\n"
           "sortoutbound yes\n"
           "ScreenMode 50,0\n"
           "showtimes\n"
           "snoop ON\n"
           "Historypath /var/his/\n"
           "nlpath /nl\n"
           "flavour h\n"
           "history on\n"
           "Editor vi -n\n"
           "Pipewindowsize 11\n"
           "MONITOR on\n"
           "KeepClean\n"
           "Always4d\n"
           "Eventfile /etc/ev.txt\n"
           "CostTable /etc/cost.txt\n"
           "binkdlog /var/log/binkd/binkd ; its own log\n"
           "MailerPidFile /run/binkd.pid\n"
           "BinkleyMode"));
  const auto& s = config::settings;
  EXPECT_EQ(s.outboundDir, "/mail/out/");
  EXPECT_EQ(s.ownAddressText, "2:450/100.5@fidonet");
  EXPECT_EQ(ftn::ownAddress.zone, 2);
  EXPECT_EQ(ftn::ownAddress.net, 450);
  EXPECT_EQ(ftn::ownAddress.node, 100);
  EXPECT_EQ(core::logSettings.file, "/log/x.log");
  EXPECT_EQ(s.rescanFlagFile, "/mail/rescan.flg");
  EXPECT_TRUE(core::appState.verbose);
  EXPECT_EQ(s.autoscanMs, 60000u);
  EXPECT_EQ(s.flagscanMs, 5000u);
  EXPECT_EQ(s.screenBlankMs, 60000u);
  EXPECT_TRUE(s.screenBlank);
  EXPECT_TRUE(s.sortOutbound);
  EXPECT_EQ(s.screenModeRows, 50);
  EXPECT_EQ(s.screenModeCols, 0);
  EXPECT_TRUE(s.showTime);
  EXPECT_TRUE(s.snoop);
  EXPECT_EQ(s.historyPath, "/var/his");
  EXPECT_EQ(s.nodelistDir, "/nl/");
  EXPECT_TRUE(s.nodelistEnabled);
  EXPECT_EQ(s.defaultFlavour, 'h');
  EXPECT_TRUE(s.historyOn);
  EXPECT_EQ(s.editor, "vi -n");
  EXPECT_EQ(s.pipeWindowSize, 11);
  EXPECT_TRUE(s.monitor);
  EXPECT_TRUE(s.keepClean);
  EXPECT_TRUE(s.always4d);
  EXPECT_EQ(s.eventFile, "/etc/ev.txt");
  EXPECT_EQ(s.costTableFile, "/etc/cost.txt");
  EXPECT_EQ(s.mailerPidFile, "/run/binkd.pid");
  EXPECT_TRUE(s.binkleyMode);
  EXPECT_EQ(s.binkdLog, "/var/log/binkd/binkd");
}

TEST_F(ConfigFixture, BatchModeIgnoresInteractiveSwitches) {
  core::appState.autoMode = false;
  core::appState.batchMode = true;
  ASSERT_TRUE(read("verbose Yes\nscreenblank 30\nsortoutbound Yes\n"));
  EXPECT_FALSE(core::appState.verbose);
  EXPECT_FALSE(config::settings.screenBlank);
  EXPECT_FALSE(config::settings.sortOutbound);
}

TEST_F(ConfigFixture, OddValues) {
  ASSERT_TRUE(read("outbound\nPipewindowsize 10\nflavour X\nshowtime yes\nadress 1:2/3.4567890123456789\n"));
  EXPECT_EQ(config::settings.outboundDir, "");
  EXPECT_EQ(config::settings.pipeWindowSize, 60);
  EXPECT_EQ(config::settings.defaultFlavour, 0);
  EXPECT_TRUE(config::settings.showTime);
  EXPECT_EQ(config::settings.ownAddressText.size(), 19u);
}

// Lists close after 20 idle seconds and viewers never, until idleclose sets
// both; 0 keeps every box open.
TEST_F(ConfigFixture, IdleCloseSetsListsAndViewersAlike) {
  ASSERT_TRUE(read("flagscan 5\n"));
  EXPECT_EQ(config::settings.idleCloseMs, 20000u);
  EXPECT_EQ(config::settings.viewerIdleCloseMs, 0u);
  for (auto [line, ms] : {std::pair{"idleclose 90\n", 90000u}, {"idleclose 0\n", 0u}}) {
    ASSERT_TRUE(read(line));
    EXPECT_EQ(config::settings.idleCloseMs, ms) << line;
    EXPECT_EQ(config::settings.viewerIdleCloseMs, ms) << line;
  }
}

TEST_F(ConfigFixture, TablesAndColours) {
  ASSERT_TRUE(
      read("domain 1-6 fidonet outbound nodelist\n"
           "domain * averyveryverylongdomainname toolongoutbound x\n"
           "Macro nightly, Poll the hubs at night\n"
           "trigger /tmp/go.sem, POLL 2:450/1 C\n"
           "PipeName /run/line1, /log/line1.log, Line one, 1\n"
           "FastSelect 2:450/1\n"
           "Remap a,b\n"
           "color main 07,0E,4f\n"
           "color MENU 1,2,3,4,5,6\n"
           "color nosuch 01\n"
           "unarchiver LHA lha x /o %s\n"
           "archiver zip zip -9 %s %s\n"));
  const auto& t = config::settings;
  const auto& domains = ftn::domains;
  ASSERT_EQ(domains.size(), 2u);
  EXPECT_EQ(domains[0].zoneList, "1-6");
  EXPECT_EQ(domains[0].name, "fidonet");
  EXPECT_EQ(domains[0].outboundName, "outbound");
  EXPECT_EQ(domains[0].nodelistName, "nodelist");
  EXPECT_EQ(domains[1].name, "averyveryverylongdom");
  EXPECT_EQ(domains[1].outboundName, "toolongo");
  ASSERT_EQ(t.macros.size(), 1u);
  EXPECT_EQ(t.macros[0].name, "nightly");
  EXPECT_EQ(t.macros[0].description, "Poll the hubs at night");
  ASSERT_EQ(t.triggers.size(), 1u);
  EXPECT_EQ(t.triggers[0].semaphoreFile, "/tmp/go.sem");
  EXPECT_EQ(t.triggers[0].command, "POLL 2:450/1 C");
  ASSERT_EQ(monitor::lines.size(), 1u);
  EXPECT_EQ(monitor::lines[0].pipeName, "/run/line1");
  EXPECT_EQ(monitor::lines[0].logFile, "/log/line1.log");
  EXPECT_EQ(monitor::lines[0].description, "Line one");
  EXPECT_EQ(monitor::lines[0].lineNumber, 1);
  EXPECT_EQ(config::settings.fastSelect, std::vector<std::string>{"2:450/1"});
  ASSERT_EQ(t.remaps.size(), 1u);
  EXPECT_EQ(t.remaps[0].to, "b");
  EXPECT_EQ(ui::colourSets.main[0], 0x07);
  EXPECT_EQ(ui::colourSets.main[2], 0x4F);
  EXPECT_EQ(ui::colourSets.main[3], 0x0A);  // default kept
  EXPECT_EQ(ui::colourSets.menu[3], 0x04);
  EXPECT_EQ(bundles::findArchiver("lha")->unpackCommand, "lha x /o %s");
  EXPECT_EQ(bundles::findArchiver("zip")->packCommand, "zip -9 %s %s");
}

TEST_F(ConfigFixture, LimitsOfListTables) {
  std::string text;
  for (int i = 0; i < 35; ++i) text += "FastSelect 1:1/" + std::to_string(i) + "\n";
  for (int i = 0; i < 12; ++i) text += "Remap a" + std::to_string(i) + ",b\n";
  for (int i = 0; i < 7; ++i) text += "PipeName p" + std::to_string(i) + ",l,d," + std::to_string(i) + "\n";
  for (int i = 0; i < 45; ++i) text += "domain " + std::to_string(i) + " d o n\n";
  ASSERT_TRUE(read(text));
  EXPECT_EQ(config::settings.fastSelect.size(), 30u);
  EXPECT_EQ(config::settings.remaps.size(), 10u);
  EXPECT_EQ(monitor::lines.size(), 7u);
  EXPECT_EQ(ftn::domains.size(), 45u);
}

TEST_F(ConfigFixture, OverlongLineIsSkippedWhole) {
  // Read in pieces, its tail would act as a line of its own ("snoop on").
  std::string longLine = "Editor " + std::string(247, 'e') + "snoop on\n";
  std::string exact = "Editor " + std::string(247, 'x') + "\n";  // 254 characters: still a line
  ASSERT_TRUE(read("logfile " + (dir / "talmir.log") + "\n" + longLine + "history on\n"));
  EXPECT_EQ(config::settings.editor, "");
  EXPECT_FALSE(config::settings.snoop);
  EXPECT_TRUE(config::settings.historyOn);
  EXPECT_NE(tt::readFile(dir / "talmir.log").find("Line too long, skipped: Editor eee"), std::string::npos);
  ASSERT_TRUE(read(exact));
  EXPECT_EQ(config::settings.editor, std::string(247, 'x'));
}

TEST_F(ConfigFixture, FoundThroughEnvironmentDirectory) {
  tt::writeFile(dir / "cfg/TALMIR.CFG", "logfile /x.log\n");
  core::appState.configFromEnvironment = true;
  core::appState.configDirectory = dir / "cfg/";
  EXPECT_TRUE(app::loadConfiguration());
  EXPECT_EQ(core::logSettings.file, "/x.log");
  core::appState.configFromEnvironment = false;
  EXPECT_FALSE(app::loadConfiguration());
}

// Unknown keywords are still ignored but reported with their line; the
// command lines of a macro block are no settings and pass unreported.
TEST_F(ConfigFixture, UnknownKeywordsAreReportedWithTheirLine) {
  std::string longLine = "Editor " + std::string(247, 'e') + "snoop on\n";
  ASSERT_TRUE(
      read("; comment\n"
           "outbund /mail/out\n"
           "Macro hubs, Poll the hubs\n"
           "POLL 2:450/1 C\n"
           "Spawn date\n"
           "endmacro\n"
           "  logfile\n" +
           longLine + "address 2:450/7\n" + "verbos yes ; typo\n"));
  EXPECT_EQ(config::settings.readerWarnings,
            (std::vector<std::string>{"Unknown keyword in line 2: outbund /mail/out",
                                      "Keyword without value in line 7: logfile",
                                      "Unknown keyword in line 10: verbos yes"}));
  EXPECT_EQ(config::settings.ownAddressText, "2:450/7");  // "address" is "adress"
  EXPECT_FALSE(config::settings.snoop);  // line 8 is too long: skipped whole, no piece of it acts
  ASSERT_EQ(config::settings.macros.size(), 1u);
}

// The mailer: binkd unless named; a name it does not know keeps binkd and is
// reported with its line.
TEST_F(ConfigFixture, MailerIsNamedAndAnUnknownOneReported) {
  struct Case {
    const char* lines;
    config::Mailer mailer;
    std::vector<std::string> warnings;
  };
  for (const Case& c : {Case{"adress 2:450/7\n", config::Mailer::BINKD, {}},
                        Case{"Mailer ifcico\n", config::Mailer::IFCICO, {}},
                        Case{"mailer IFCICO ; the modem box\n", config::Mailer::IFCICO, {}},
                        Case{"Mailer other\n", config::Mailer::OTHER, {}},
                        Case{"Mailer ifcico\nMailer binkd\n", config::Mailer::BINKD, {}},
                        Case{"Mailer xenia\n", config::Mailer::BINKD,
                             {"Unknown mailer (binkd, ifcico or other; binkd kept) in line 1: Mailer xenia"}}}) {
    SCOPED_TRACE(c.lines);
    ASSERT_TRUE(read(c.lines));
    EXPECT_EQ(config::settings.mailer, c.mailer);
    EXPECT_EQ(config::settings.readerWarnings, c.warnings);
  }
}

// The character set of messages without a kludge naming theirs, and one per
// domain for its nodelist: CP437 unless named; a name no set answers to
// leaves the line out and is reported with it.
TEST_F(ConfigFixture, CharacterSetsOfMessagesAndNodelists) {
  struct Case {
    const char* lines;
    charset::Charset messages;
    charset::Charset fidonet, othernet;
    std::vector<std::string> warnings;
  };
  using charset::Charset;
  for (const Case& c :
       {Case{"adress 2:450/7\n", Charset::CP437, Charset::CP437, Charset::CP437, {}},
        Case{"charset CP866\n", Charset::CP866, Charset::CP437, Charset::CP437, {}},
        Case{"Charset latin-1 ; western mail\n", Charset::LATIN1, Charset::CP437, Charset::CP437, {}},
        Case{"charset UTF-8\ncharset KLINGON\n", Charset::UTF8, Charset::CP437, Charset::CP437,
             {"Unknown character set, line ignored in line 2: charset KLINGON"}},
        Case{"nodelistcharset othernet CP866\nnodelistcharset FidoNet ascii\n", Charset::CP437, Charset::ASCII,
             Charset::CP866, {}},
        Case{"nodelistcharset othernet EBCDIC\n", Charset::CP437, Charset::CP437, Charset::CP437,
             {"Unknown character set, line ignored in line 1: nodelistcharset othernet EBCDIC"}}}) {
    SCOPED_TRACE(c.lines);
    reset();
    ASSERT_TRUE(read(c.lines));
    EXPECT_EQ(config::settings.messageCharset, c.messages);
    EXPECT_EQ(config::nodelistCharsetOf("fidonet"), c.fidonet);
    EXPECT_EQ(config::nodelistCharsetOf("othernet"), c.othernet);
    EXPECT_EQ(config::settings.readerWarnings, c.warnings);
  }
}
