// The built program running one batch command against a real outbound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/text.h"
#include "e2e/batch_fixture.h"
#include "support/hangup_counter.h"
#include "support/history_bytes.h"

namespace talmir::testing {
namespace {

class BatchCommandTest : public BatchTest {};

// A process id that runs no process now: a child that has ended.
long endedProcessId() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(BatchCommandTest, ErrorsEndTheProgramWithTheirCode) {
  struct Case {
    std::vector<std::string> args;
    bool withMail;  // the outbound holds one node's mail
    int code;
  } cases[] = {
      {{"FROBNICATE", "1"}, false, 1},
      {{"CHANGE", "H", "C"}, false, 5},
      {{"READRESS", "2:450/16", "2:450/17"}, false, 5},
      {{"FREEZE", "2:450/*"}, false, 5},  // even with a pattern
      {{"UNFREEZE"}, false, 5},
      {{"CHANGE", "H"}, true, 2},
      {{"CHANGE", "H", "X"}, true, 4},
      {{"CHANGE", "X", "C"}, true, 4},
      {{"CHANGE", ",H", "C"}, true, 4},
      {{"READRESS", "2:450/16"}, true, 2},
      {{"READRESS", "2:450/16", "2:0/1"}, true, 3},
      {{"READRESS", "2:450/16", "450/17"}, true, 3},  // no defaults in batch mode
      {{"READRESS", "2:450/16", "2:450"}, true, 3},   // names no node
      {{"FREEZE"}, true, 2},
      {{"POLL", "2:450/17"}, false, 2},
      {{"POLL", "2:450/17", "X"}, false, 4},
      {{"POLL", "2:450/17", "F"}, false, 4},  // F is no batch flavour
      {{"REMIND"}, false, 2},
      {{"HCUT"}, false, 2},
      {{"HCUT", "0"}, false, 4},
      {{"HCUT", "d"}, false, 4},
      {{"REQUEST"}, false, 2},
      {{"REQUEST", "450/17", "FILES"}, false, 3},
      {{"REQUEST", "2:450", "FILES"}, false, 3},
  };
  for (const auto& c : cases) {
    std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    std::filesystem::remove_all(out);
    writeFile(out + ".keep", "");
    if (c.withMail) writeFile(out + "01c20010.clo", "");
    std::filesystem::remove(root / "talmir.log");
    auto r = run(c.args);
    EXPECT_EQ(r.exitCode, c.code) << what;
    std::string rc = ", (rc = " + std::to_string(c.code) + ")\n";
    EXPECT_EQ(r.out, "") << what;
    const std::vector<std::string> errors = splitLines(r.err);
    ASSERT_FALSE(errors.empty()) << what;
    EXPECT_TRUE(stripLogTime(errors.back()).starts_with("- FATAL: ")) << what << ": " << r.err;
    EXPECT_TRUE((errors.back() + "\n").ends_with(rc)) << what << ": " << r.err;
    EXPECT_TRUE(logHas("- End (rc = " + std::to_string(c.code) + ")")) << what;
    // Nothing was created by a refused command.
    std::vector<std::string> before{".keep"};
    if (c.withMail) before.push_back("01c20010.clo");
    EXPECT_EQ(mailNames(out), before) << what;
  }
}

TEST_F(BatchCommandTest, ErrorMessagesAreTheFixedTexts) {
  auto r = run({"poll", "2:450/17", "x"});
  EXPECT_EQ(r.out, "");
  // One line on standard error, as the log has it.
  ASSERT_EQ(splitLines(r.err).size(), 1u) << r.err;
  EXPECT_EQ(stripLogTime(splitLines(r.err)[0]), "- FATAL: Bad Parameter, (rc = 4)");
  EXPECT_TRUE(logHas("- FATAL: Bad Parameter, (rc = 4)"));
}

// Cron mails whatever a run writes: a run that went well writes nothing, a
// problem is one line on standard error as the log has it, and --verbose
// shows the whole log there.
TEST_F(BatchCommandTest, QuietForCronProblemsOnStandardError) {
  auto r = runTalmir({"poll", "2:450/17", "c"}, root.path, {{"TALMIR", root.path}}, 30);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  r = run({"poll", "2:450/18", "nonsense", "c"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(splitLines(r.err).size(), 1u) << r.err;
  EXPECT_EQ(stripLogTime(splitLines(r.err)[0]), "- POLL: bad adress, skipped: nonsense");

  r = run({"--verbose", "poll", "2:450/19", "c"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> shown = splitLines(r.err);
  ASSERT_GE(shown.size(), 3u) << r.err;
  EXPECT_EQ(stripLogTime(shown[1]), "- Begin (batch_mode)");
  EXPECT_EQ(stripLogTime(shown.back()), "- End (rc = 0)");
}

TEST_F(BatchCommandTest, CommandsWithoutOutboundWork) {
  writeFile(root / "TALMIR.HIS", historyHeaderBytes(0, 0));
  for (auto args : {std::vector<std::string>{"REMIND", "on"}, std::vector<std::string>{"HCUT", "30d"},
                    std::vector<std::string>{"HCUT", "30"}}) {
    auto r = run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << " " << args[1];
    EXPECT_EQ(r.out, "") << args[0] << " " << args[1];
  }
  EXPECT_FALSE(logContains("FATAL"));
  EXPECT_EQ(mailNames(out), std::vector<std::string>{".keep"});
}

// A busy flag whose process is gone keeps binkd from the node until it is
// removed, mail or not: CLEARFLAGS removes those of the matching nodes in
// every zone and point directory, and leaves the flags of running processes.
TEST_F(BatchCommandTest, ClearFlagsRemovesTheStaleBusyFlagsOfMatchingNodes) {
  const std::string gone = std::to_string(endedProcessId()) + "\n";
  const std::string running = std::to_string(getpid()) + "\n";
  writeFile(out + "01c20011.bsy", gone);                          // 2:450/17, no mail
  writeFile(out + "01c20011.pnt/00000001.csy", gone);             // 2:450/17.1, calling
  writeFile(root / "out.001/00010001.bsy", gone);                  // 1:1/1
  writeFile(out + "01c20012.bsy", running);                        // 2:450/18: in session
  writeFile(out + "01c30001.bsy", gone);                           // 2:451/1: not asked for
  EXPECT_EQ(run({"CLEARFLAGS"}).exitCode, 2);
  auto result = run({"CLEARFLAGS", "2:450/*", "1:1/1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fileExists(out + "01c20011.bsy"));
  EXPECT_FALSE(fileExists(out + "01c20011.pnt/00000001.csy"));
  EXPECT_FALSE(fileExists(root / "out.001/00010001.bsy"));
  EXPECT_TRUE(fileExists(out + "01c20012.bsy"));
  EXPECT_TRUE(fileExists(out + "01c30001.bsy"));
  for (const char* logged : {"Removed the stale busy flag of 2:450/17: 01c20011.bsy (process ",
                             "Removed the stale busy flag of 2:450/17.1: 00000001.csy (process ",
                             "Removed the stale busy flag of 1:1/1: 00010001.bsy (process "})
    EXPECT_TRUE(logContains(logged)) << logged;
  EXPECT_TRUE(logContains("CLEARFLAGS: 3 stale busy flags removed"));
  EXPECT_NE(run({"--help"}).out.find("CLEARFLAGS pattern..."), std::string::npos);
}

TEST_F(BatchCommandTest, ExitAndKill) {
  EXPECT_EQ(run({"EXIT", "3"}).exitCode, 3);
  EXPECT_TRUE(logHas("- End (rc = 3)"));
  EXPECT_EQ(run({"exit"}).exitCode, 0);
  // An exit code carries 0-255: beyond, the code is kept within and the one used is logged.
  EXPECT_EQ(run({"EXIT", "256"}).exitCode, 255);
  EXPECT_TRUE(logHas("- EXIT 256 is outside 0-255, ending with 255"));
  EXPECT_EQ(run({"EXIT", "-1"}).exitCode, 0);
  EXPECT_TRUE(logHas("- EXIT -1 is outside 0-255, ending with 0"));

  // KILL kills only with its kind word: a KILL written without one changes nothing.
  writeFile(out + "01c20010.clo", "^" + (root / "x.zip") + "\r\n");
  writeFile(root / "x.zip", "x");
  writeFile(out + "01c20010.req", "FILES\r\n");
  writeFile(out + "01c20011.cut", packet('C', "m"));
  auto r = run({"KILL", "2:450/16"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fileExists(out + "01c20010.clo"));
  EXPECT_EQ(run({"KILL", "2:450/16", "REQUESTS"}).exitCode, 0);
  EXPECT_EQ(mailNames(out), (std::vector<std::string>{".keep", "01c20010.clo", "01c20011.cut"}));
  EXPECT_EQ(run({"kill", "2:450/*", "all"}).exitCode, 0);
  EXPECT_EQ(mailNames(out), std::vector<std::string>{".keep"});
  EXPECT_FALSE(fileExists(root / "x.zip"));
  EXPECT_TRUE(logHas("+ Killed 2:450/16 all mail: 1 file"));
  EXPECT_EQ(run({"KILL", "2:450/*", "SOME"}).exitCode, 4);
}

TEST_F(BatchCommandTest, PollCreatesFlowFilesOfTheFlavour) {
  writeFile(out + "01C20013.CLO", "C:\\keep.txt\r\n");
  // Text that is no whole address polls nobody: never node 0, never a number wrapped at 16 bits.
  auto r = run({"poll", "2:450/17", "2:450/18.3", "1:1/1", "2:313", "313/1", "2:450/70000", "foo", "2:450/",
                "2:450/2;x", "2:450/19", "n"});
  EXPECT_EQ(r.exitCode, 3) << r.out;  // done for the good addresses, not for all asked
  EXPECT_TRUE(fileExists(out + "01c20011.flo"));
  EXPECT_TRUE(fileExists(out + "01c20012.pnt/00000003.flo"));
  EXPECT_TRUE(fileExists(root / "out.001/00010001.flo"));
  EXPECT_TRUE(logHas("- " + out + "01c20011.flo Created"));
  EXPECT_TRUE(logHas("- " + out + "01c20012.pnt/00000003.flo Created"));
  for (const char* bad : {"2:313", "313/1", "2:450/70000", "foo", "2:450/", "2:450/2;x"})
    EXPECT_TRUE(logHas(std::string("- POLL: bad adress, skipped: ") + bad)) << bad;
  EXPECT_EQ(mailNames(out), (std::vector<std::string>{".keep", "01C20013.CLO", "01c20011.flo", "01c20012.pnt",
                                                      "01c20013.flo"}));

  // An existing flow file, in whatever case, is the one used and kept as it was.
  EXPECT_EQ(run({"POLL", "2:450/19", "crash"}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01C20013.CLO"), "C:\\keep.txt\r\n");
  EXPECT_FALSE(fileExists(out + "01c20013.clo"));
  EXPECT_TRUE(logHas("- " + out + "01C20013.CLO Created"));
}

TEST_F(BatchCommandTest, ChangeRenamesFlavoursOfTheChosenNodes) {
  writeFile(out + "01c20010.hlo", "/files/a.zip\r\n");
  writeFile(out + "01c20010.hut", packet('A', "one"));
  writeFile(out + "01c20011.dlo", "/files/b.zip\r\n");
  writeFile(out + "02580001.hlo", "/files/c.zip\r\n");
  writeFile(out + "02580001.ilo", "/files/d.zip\r\n");
  EXPECT_EQ(run({"CHANGE", "H,D", "C"}).exitCode, 0);
  EXPECT_EQ(mailNames(out), (std::vector<std::string>{".keep", "01c20010.clo", "01c20010.cut", "01c20011.clo",
                                                      "02580001.clo", "02580001.ilo"}));
  // A pattern chooses the nodes; "*" joins all of a node's mail into one flavour.
  EXPECT_EQ(run({"CHANGE", "2:600/*", "*", "h"}).exitCode, 0);
  EXPECT_EQ(mailNames(out), (std::vector<std::string>{".keep", "01c20010.clo", "01c20010.cut", "01c20011.clo",
                                                      "02580001.hlo"}));
  auto joined = readLines(out + "02580001.hlo");  // in the order the directory lists the files
  std::sort(joined.begin(), joined.end());
  EXPECT_EQ(joined, (std::vector<std::string>{"/files/c.zip\r", "/files/d.zip\r"}));
}

// ifcico never sends direct or immediate mail: a batch change to them is
// made as asked, with a warning in the log; with binkd there is none.
TEST_F(BatchCommandTest, ChangeToAFlavourIfcicoNeverSendsIsLoggedAsAWarning) {
  struct Case {
    const char* mailerLine;
    const char* target;
    bool warned;
  };
  for (Case c : {Case{"Mailer ifcico\n", "D", true}, Case{"Mailer IFCICO\n", "i", true},
                 Case{"Mailer ifcico\n", "C", false}, Case{"", "D", false}, Case{"Mailer other\n", "D", false}}) {
    SCOPED_TRACE(std::string(c.mailerLine) + c.target);
    writeConfig(c.mailerLine);
    std::filesystem::remove(root / "talmir.log");
    writeFile(out + "01c20010.hut", packet('A', "one"));
    EXPECT_EQ(run({"CHANGE", "*", c.target}).exitCode, 0);
    std::string moved = std::string("01c20010.") + static_cast<char>(std::tolower(c.target[0])) + "ut";
    EXPECT_TRUE(fileExists(out + moved)) << moved;
    std::filesystem::remove(out + moved);
    const char* word = c.target[0] == 'D' ? "Direct" : "Immediate";
    bool warned = logHas(std::string("! WARNING: ifcico never sends ") + word + " mail: CHANGE to " +
                         static_cast<char>(std::toupper(c.target[0])) + " leaves it unsent");
    EXPECT_EQ(warned, c.warned) << readFile(root / "talmir.log");
  }
}

TEST_F(BatchCommandTest, BusyNodeIsLeftAlone) {
  writeFile(out + "01c20010.hlo", "/files/a.zip\r\n");
  writeFile(out + "01c20011.hlo", "/files/b.zip\r\n");
  writeFile(out + "01c20011.bsy", "1234");
  for (auto args :
       {std::vector<std::string>{"CHANGE", "H", "C"},
        std::vector<std::string>{"CHANGE", "2:450/17", "H", "C"},
        std::vector<std::string>{"CHANGE", "*", "C"}, std::vector<std::string>{"FREEZE", "2:450/17"},
        std::vector<std::string>{"READRESS", "2:450/17", "2:450/20"},
        std::vector<std::string>{"REQUEST", "2:450/17", "FILES"},
        std::vector<std::string>{"POLL", "2:450/17", "C"},
        std::vector<std::string>{"KILL", "2:450/17", "ALL"},
        std::vector<std::string>{"SEND", "2:450/17", "C", root / "rescan.flg"}}) {
    // Done for the others, the busy node left for a later run: an exit code of its own.
    auto r = run(args);
    EXPECT_EQ(r.exitCode, 9) << args[0];
    // Cron is told, on standard error as the log has it.
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("TALMIR  Skipped 2:450/17: Node is busy.\n"), std::string::npos) << args[0] << r.err;
    EXPECT_EQ(readFile(out + "01c20011.hlo"), "/files/b.zip\r\n") << args[0];
  }
  EXPECT_TRUE(fileExists(out + "01c20010.clo"));
  EXPECT_FALSE(fileExists(out + "01c20011.req"));
  EXPECT_FALSE(fileExists(out + "01c20011.clo"));
  EXPECT_TRUE(logHas("+ Skipped 2:450/17: Node is busy."));
  EXPECT_EQ(readFile(out + "01c20011.bsy"), "1234");
}

TEST_F(BatchCommandTest, SendAttachesEveryFileOrNone) {
  writeFile(root / "files/a.zip", "a");
  writeFile(root / "files/b c.zip", "b");
  writeFile(root / "files/blank ", "x");
  // Relative names become absolute; -d has the mailer delete the files once sent.
  EXPECT_EQ(run({"SEND", "2:450/17", "crash", root / "files/a.zip"}).exitCode, 0);
  EXPECT_EQ(run({"send", "2:450/17", "h", "-d", "files/b c.zip", "./files/../files/a.zip"}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01c20011.clo"), root / "files/a.zip" + "\r\n");
  EXPECT_EQ(readFile(out + "01c20011.hlo"),
            "^" + root / "files/b c.zip" + "\r\n^" + root / "files/../files/a.zip" + "\r\n");
  EXPECT_TRUE(logContains("Attached to 2:450/17 H: ^" + root / "files/b c.zip"));

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string logged;
  } cases[] = {
      {{"SEND", "2:450/18", "C", "files/a.zip", "missing.zip", "gone.zip"},
       16,
       "- SEND: no such file: missing.zip"},
      {{"SEND", "2:450/18", "C", "files"}, 16, "- SEND: no such file: files"},
      // binkd cuts blanks off the end of a flow line: it would look for another file.
      {{"SEND", "2:450/18", "C", "files/a.zip", "files/blank "},
       4,
       "- SEND: no flow file can name files/blank "},
      {{"SEND", "2:450/18", "C", "-d"}, 2, ""},
      {{"SEND", "2:450/18", "C"}, 2, ""},
      {{"SEND", "2:313", "C", "files/a.zip"}, 3, ""},
      {{"SEND", "2:450/18", "X", "files/a.zip"}, 4, ""},
  };
  for (const auto& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << r.out;
    if (!c.logged.empty()) {
      EXPECT_TRUE(logHas(c.logged)) << c.logged;
    }
    EXPECT_FALSE(fileExists(out + "01c20012.clo")) << c.args.back();
  }
  EXPECT_TRUE(logHas("- SEND: no such file: gone.zip"));  // every missing file is named
  EXPECT_NE(run({"SEND", "2:450/18", "C", "gone.zip"}).err.find("This file does not exist"),
            std::string::npos);
}

TEST_F(BatchCommandTest, FreezeAndUnfreezeByPattern) {
  writeFile(out + "01c20010.clo", "/files/a.zip\r\n");
  writeFile(out + "01c20010.cut", packet('A', "one"));
  writeFile(out + "01c20010.req", "FILES\r\n");
  writeFile(out + "01c20010.$$0", std::string("\x02\x00", 2));
  writeFile(out + "01c20011.hlo", "/files/b.zip\r\n");
  EXPECT_EQ(run({"FREEZE", "2:450/16"}).exitCode, 0);
  EXPECT_EQ(mailNames(out), (std::vector<std::string>{".keep", "01c20010.$$0", "01c20010.cux", "01c20010.rex",
                                                      "01c20010.ulo", "01c20011.hlo"}));
  EXPECT_EQ(run({"UNFREEZE", "2:450/*"}).exitCode, 0);
  EXPECT_EQ(mailNames(out), (std::vector<std::string>{".keep", "01c20010.$$0", "01c20010.clo", "01c20010.cut",
                                                      "01c20010.req", "01c20011.hlo"}));
}

TEST_F(BatchCommandTest, ReaddressMovesMailWithinTheZone) {
  writeFile(out + "01c20010.clo", "/files/a.zip\r\n");
  writeFile(out + "01c20010.req", "FILES\r\n");
  EXPECT_EQ(run({"READRESS", "2:450/16", "2:450/17.1"}).exitCode, 0);
  EXPECT_EQ(mailNames(out + "01c20011.pnt"), (std::vector<std::string>{"00000001.clo", "00000001.req"}));
  EXPECT_EQ(run({"readdress", "2:450/17.*", "1:1/1"}).exitCode, 11);  // the other spelling
  EXPECT_TRUE(logHas("+ Skipped 2:450/17.1: Error, zone must be the same"));
  EXPECT_TRUE(fileExists(out + "01c20011.pnt/00000001.clo"));
}

// A pattern without a point takes the points too, as --help says; ".0" is the node alone.
TEST_F(BatchCommandTest, NodePatternTakesItsPointsAndPointZeroTheNodeAlone) {
  writeFile(out + "01c20010.clo", "/a\r\n");
  writeFile(out + "01c20010.pnt/00000001.clo", "/b\r\n");
  EXPECT_EQ(run({"KILL", "2:450/16.0", "ALL"}).exitCode, 0);
  EXPECT_FALSE(fileExists(out + "01c20010.clo"));
  EXPECT_TRUE(fileExists(out + "01c20010.pnt/00000001.clo"));
  writeFile(out + "01c20010.clo", "/a\r\n");
  EXPECT_EQ(run({"READRESS", "2:450/16", "2:450/17"}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01c20011.clo"), "/a\r\n/b\r\n");
  EXPECT_EQ(mailNames(out + "01c20010.pnt"), std::vector<std::string>{});
}

// The same file sent again with or without -d: the later command's wish
// holds, in the line's place, and the log says what it replaced.
TEST_F(BatchCommandTest, SendAgainWithOrWithoutDeleteTakesTheLaterWish) {
  writeFile(root / "files/a.zip", "a");
  writeFile(root / "files/b.zip", "b");
  const std::string a = root / "files/a.zip", b = root / "files/b.zip";
  EXPECT_EQ(run({"SEND", "2:450/17", "C", a, b}).exitCode, 0);
  EXPECT_EQ(run({"SEND", "2:450/17", "C", "-d", a}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01c20011.clo"), "^" + a + "\r\n" + b + "\r\n");
  EXPECT_TRUE(logContains("Attached to 2:450/17 C: ^" + a + " in place of " + a));
  EXPECT_EQ(run({"SEND", "2:450/17", "C", a}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01c20011.clo"), a + "\r\n" + b + "\r\n");
  EXPECT_TRUE(logContains("Attached to 2:450/17 C: " + a + " in place of ^" + a));
  writeFile(out + "01c20011.clo", "#" + a + "\r\n~" + b + "\r\n");  // b was sent
  EXPECT_EQ(run({"SEND", "2:450/17", "C", "-d", a, b}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01c20011.clo"), "^" + a + "\r\n~" + b + "\r\n^" + b + "\r\n");
  auto before = readFile(out + "01c20011.clo");
  EXPECT_EQ(run({"SEND", "2:450/17", "C", "-d", a}).exitCode, 0);  // nothing new
  EXPECT_EQ(readFile(out + "01c20011.clo"), before);
}

// A point or zone directory doubled in case holds mail of its own: every
// command reaches the files of both spellings.
TEST_F(BatchCommandTest, DirectoriesDoubledInCaseAreBothWorkedOn) {
  writeConfig("domain 3 othernet out nodelist\n");
  const std::vector<std::string> dirs = {out + "01c20010.pnt/", out + "01C20010.PNT/", root / "out.003/",
                                         root / "OUT.003/"};
  auto fill = [&] {
    writeFile(dirs[0] + "00000001.flo", "/a\r\n");
    writeFile(dirs[1] + "00000001.FLO", "/b\r\n");
    writeFile(dirs[2] + "01c20010.flo", "/c\r\n");
    writeFile(dirs[3] + "01C20010.FLO", "/d\r\n");
  };
  struct Case {
    std::vector<std::string> pointArgs, zoneArgs;
    std::vector<std::string> pointNames, zoneNames;  // left in each directory
  } cases[] = {
      {{"CHANGE", "2:450/16.1", "N", "C"}, {"CHANGE", "3:450/16", "N", "C"}, {"00000001.clo"}, {"01c20010.clo"}},
      {{"FREEZE", "2:450/16.1"}, {"FREEZE", "3:450/16"}, {"00000001.vlo"}, {"01c20010.vlo"}},
      {{"KILL", "2:450/16.1", "ALL"}, {"KILL", "3:450/16", "ALL"}, {}, {}},
  };
  for (const auto& c : cases) {
    for (const auto& dir : dirs) std::filesystem::remove_all(dir);
    fill();
    EXPECT_EQ(run(c.pointArgs).exitCode, 0) << c.pointArgs[0];
    EXPECT_EQ(run(c.zoneArgs).exitCode, 0) << c.zoneArgs[0];
    for (size_t i = 0; i < dirs.size(); ++i) {
      std::vector<std::string> names;
      for (const auto& name : mailNames(dirs[i])) names.push_back(core::toLower(name));
      EXPECT_EQ(names, i < 2 ? c.pointNames : c.zoneNames) << c.pointArgs[0] << " " << dirs[i];
    }
  }
}

// A pattern that can match no address is refused, whatever the command;
// the command's other patterns are still done.
TEST_F(BatchCommandTest, PatternThatCanMatchNothingIsABadPattern) {
  struct Case {
    std::vector<std::string> args;
    std::string logged;
  } cases[] = {
      {{"KILL", "*", "ALL"}, "- KILL: bad pattern: *"},
      {{"KILL", "2:450", "ALL"}, "- KILL: bad pattern: 2:450"},
      {{"FREEZE", "450/1x"}, "- FREEZE: bad pattern: 450/1x"},
      {{"UNFREEZE", "2:450/1*6"}, "- UNFREEZE: bad pattern: 2:450/1*6"},
      {{"CHANGE", "16", "N", "C"}, "- CHANGE: bad pattern: 16"},
      {{"READRESS", "2:450/", "2:450/17"}, "- READRESS: bad pattern: 2:450/"},
      {{"KILL", "2:450/99999", "ALL"}, "- KILL: bad pattern: 2:450/99999"},
  };
  for (const auto& c : cases) {
    writeFile(out + "01c20010.flo", "/a\r\n");
    auto r = run(c.args);
    EXPECT_EQ(r.exitCode, 3) << c.logged;
    EXPECT_NE(r.err.find("bad pattern"), std::string::npos) << c.logged << ": " << r.err;
    EXPECT_TRUE(logHas(c.logged)) << c.logged;
    EXPECT_EQ(readFile(out + "01c20010.flo"), "/a\r\n") << c.logged;
  }
  auto r = run({"KILL", "*", "2:450/*", "ALL"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(fileExists(out + "01c20010.flo"));
}

// A symlink or special file under a node's name is left alone, said in the
// log by its name, and the run ends with 7 in every command.
TEST_F(BatchCommandTest, FileLeftAloneIsAFileProblemInEveryCommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"FREEZE", "2:450/16"}, {"CHANGE", "2:450/16", "*", "H"}, {"KILL", "2:450/16", "ALL"},
      {"READRESS", "2:450/16", "2:450/17"}};
  writeFile(root / "elsewhere.pkt", packet('E', "x"));
  for (const auto& args : commands) {
    std::filesystem::remove_all(out);
    writeFile(out + "01c20010.cut", packet('A', "one"));
    std::filesystem::create_symlink(root / "elsewhere.pkt", out + "01c20010.req");
    std::filesystem::remove(root / "talmir.log");
    auto r = run(args);
    EXPECT_EQ(r.exitCode, 7) << args[0];
    EXPECT_TRUE(logContains(out + "01c20010.req is no regular file, left alone")) << args[0];
    EXPECT_NE(r.err.find(out + "01c20010.req is no regular file, left alone\n"), std::string::npos) << args[0];
    EXPECT_FALSE(fileExists(out + "01c20010.cut")) << args[0];  // the rest was done
    EXPECT_TRUE(std::filesystem::is_symlink(out + "01c20010.req")) << args[0];
  }
  EXPECT_EQ(readFile(root / "elsewhere.pkt"), packet('E', "x"));
}

// A zone or point directory the program may not read hides mail: the run
// fails with 7 naming it and the system's reason, never 9 (a busy node,
// which cron retries for ever). Root reads anything, so the program then
// runs as nobody.
TEST_F(BatchCommandTest, UnreadableDirectoryIsAFileProblemNotABusyNode) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && !fileExists("/usr/bin/setpriv")) GTEST_SKIP() << "running as another user needs setpriv";
  writeConfig("domain 3 fidonet out nodelist\n");
  writeFile(out + "01c20010.hut", packet('A', "one"));
  writeFile(out + "01c20010.pnt/00000005.hut", packet('B', "two"));
  writeFile(root / "out.003/006400c8.hut", packet('C', "three"));
  ::chmod((out + "01c20010.pnt").c_str(), 0);
  ::chmod((root / "out.003").c_str(), 0);
  if (asRoot) {
    ::chmod(root.path.c_str(), 0755);
    std::filesystem::path top(root.path);
    for (auto& entry : std::filesystem::recursive_directory_iterator(top))
      (void)!::lchown(entry.path().c_str(), 65534, 65534);
    (void)!::chown(root.path.c_str(), 65534, 65534);
  }
  auto runAsUser = [&](std::vector<std::string> args) {
    if (!asRoot) return run(args);
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", TALMIR_BINARY});
    return runProgram("/usr/bin/setpriv", args, root.path, {}, 30);
  };
  const std::string point = out + "01c20010.pnt/", zone = root / "out.003/";
  struct Case {
    std::vector<std::string> args;
    std::string dir;
  };
  for (const Case& c : {Case{{"POLL", "2:450/16.5", "C"}, point}, Case{{"POLL", "3:100/200", "C"}, zone},
                        Case{{"CHANGE", "2:450/16", "*", "C"}, point}, Case{{"KILL", "2:450/16.5", "ALL"}, point},
                        Case{{"FREEZE", "3:100/200"}, zone}}) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::filesystem::remove(root / "talmir.log");
    EXPECT_EQ(runAsUser(c.args).exitCode, 7);
    EXPECT_TRUE(logContains("cannot read directory " + c.dir + ": Permission denied")) << readFile(root / "talmir.log");
    EXPECT_FALSE(logContains("Node is busy"));
  }
  EXPECT_TRUE(fileExists(out + "01c20010.cut"));  // what could be read was done
  ::chmod((out + "01c20010.pnt").c_str(), 0755);
  ::chmod(zone.c_str(), 0755);
  EXPECT_EQ(readFile(point + "00000005.hut"), packet('B', "two"));
  EXPECT_EQ(readFile(zone + "006400c8.hut"), packet('C', "three"));
}

// Dial counters count the calls to their node: each node keeps its own, and
// moving the mail is no failure when both have one.
TEST_F(BatchCommandTest, ReaddressLeavesEachNodeItsDialCounter) {
  writeFile(out + "01c20010.cut", packet('A', "one"));
  writeFile(out + "01c20010.$$0", std::string("\x05\x00", 2));
  writeFile(out + "01c20011.$$0", std::string("\x02\x00", 2));
  EXPECT_EQ(run({"READRESS", "2:450/16", "2:450/17"}).exitCode, 0);
  EXPECT_EQ(mailNames(out), (std::vector<std::string>{".keep", "01c20010.$$0", "01c20011.$$0", "01c20011.cut"}));
  EXPECT_EQ(readFile(out + "01c20010.$$0"), std::string("\x05\x00", 2));
  EXPECT_EQ(readFile(out + "01c20011.$$0"), std::string("\x02\x00", 2));
  EXPECT_FALSE(logContains("not joined"));
}

TEST_F(BatchCommandTest, ControlCharactersInParametersCannotForgeLogLines) {
  auto r = run({"POLL", "2:450/1\n- End (rc = 0)", "c"});
  EXPECT_EQ(r.exitCode, 3);
  auto lines = readLines(root / "talmir.log");
  EXPECT_TRUE(logHas("- POLL: bad adress, skipped: 2:450/1\\x0a- End (rc = 0)"));
  EXPECT_EQ(stripLogTime(lines.back()), "- End (rc = 3)");
}

TEST_F(BatchCommandTest, RequestWritesOneLinePerFile) {
  auto r = run({"REQUEST", "2:450/17", "NODELIST", "FILES_!secret", "MY_FILE"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(readFile(out + "01c20011.req"), "NODELIST\r\nFILES !secret\r\nMY_FILE\r\n");
  EXPECT_EQ(run({"REQUEST", "2:450/17"}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01c20011.req"), "NODELIST\r\nFILES !secret\r\nMY_FILE\r\n");
}

TEST_F(BatchCommandTest, TouchEmptiesOrCreatesTheFile) {
  std::string flag = root / "flags/rescan.now";
  writeFile(flag, "old content");
  struct stat before {};
  stat(flag.c_str(), &before);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(run({"TOUCH", flag}).exitCode, 0);
  struct stat after {};
  stat(flag.c_str(), &after);
  EXPECT_EQ(after.st_size, 0);
  EXPECT_TRUE(after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
              after.st_mtim.tv_nsec != before.st_mtim.tv_nsec);

  EXPECT_EQ(run({"touch", root / "flags/new.flg"}).exitCode, 0);
  EXPECT_TRUE(fileExists(root / "flags/new.flg"));

  EXPECT_EQ(run({"TOUCH"}).exitCode, 0);
  EXPECT_EQ(run({"TOUCH", root / "no/such/dir/x.flg"}).exitCode, 0);
  auto lines = logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "+ TOUCH: Bad or missing parameter"), 2);
}

// A run that changed the outbound tells the mailer at its end, also when an
// EXIT in a macro ends it; a run that changed nothing leaves the mailer be.
TEST_F(BatchCommandTest, TheMailerIsToldOfEveryChange) {
  HangupCounter mailer(root / "hups");
  mailer.writePidFile(root / "binkd.pid");
  writeConfig("MailerPidFile " + (root / "binkd.pid") +
              "\nMacro pollquit, Poll and end\nPOLL 2:450/18 c\nEXIT 0\nendmacro\n");
  EXPECT_EQ(run({"POLL", "2:450/17", "c"}).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return mailer.count() == 1; }, 5));
  EXPECT_EQ(run({"macro", "pollquit"}).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return mailer.count() == 2; }, 5));
  EXPECT_EQ(run({"TOUCH", root / "x.flg"}).exitCode, 0);
  EXPECT_EQ(run({"CHANGE", "2:450/99", "H", "C"}).exitCode, 0);  // no node of that address
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(mailer.count(), 2);
  EXPECT_FALSE(logContains("Mailer"));
}

}  // namespace
}  // namespace talmir::testing
