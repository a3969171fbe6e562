// Records in a zone's work directory are what the next run of any command
// acts on, often as root. One that anyone who may write into the outbound
// could have forged must leave every file where it is and fail the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process_identity.h"
#include "support/test_support.h"

namespace talmir::outbound_test {
namespace {

using talmir::testing::fileExists;
using talmir::testing::readFile;
using talmir::testing::TempDir;
using talmir::testing::writeFile;

constexpr int FILE_PROBLEM = 7;

// The token of a process that is gone: this machine's, from an earlier boot.
std::string goneToken() {
  std::string own = platform::processToken();
  size_t first = own.find('-'), second = own.find('-', first + 1), third = own.find('-', second + 1);
  std::string boot = own.substr(second + 1, third - second - 1) == "1" ? "2" : "1";
  return "1-1-" + boot + own.substr(third);
}

struct Forged {
  const char* name;
  // Paths below: {out} the main outbound, {work} its work directory,
  // {gone} the token of a process that is gone, {outside} a directory
  // beside the outbound that is not one.
  const char* recordName;
  const char* record;
  mode_t recordMode = 0644;
  mode_t workMode = 0755;
  bool otherOwner = false;
  bool trusted = false;  // the sound record of a join broken off: undone
};

const Forged CASES[] = {
    {"SoundRecordIsUndone", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cut\t{work}{gone}_3.old\nend\n",
     0644, 0755, false, true},
    {"SoundRecordWithItsChangeIsUndone", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cut\t{work}{gone}_3.old\nchange Changed 2:450/1 to H\nend\n",
     0644, 0755, false, true},
    {"ChangeTextWithControlCharacters", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cut\t{work}{gone}_3.old\nchange Changed\x1b]2;x\x07 2:450/1\nend\n"},
    {"NewFileOutside", "{gone}_1.intent", "TALMIR join\nnew {outside}victim\ntarget {out}01c20001.hut\nend\n"},
    {"AsideOutsideMovedIn", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cux\t{outside}victim\nend\n"},
    {"OutboundFileMovedOut", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {outside}taken\t{out}01c20001.hut\nend\n"},
    {"RenameThroughDotDot", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_9.new\ntarget {out}01c20001.hut\n"
     "move {out}01c20001.hut\t{out}../outside/01c20001.hut\nend\n"},
    {"RenameIntoASymlinkedZone", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_9.new\ntarget {out}01c20001.hut\n"
     "move {out}01c20001.hut\t{out}../out.003/01c20001.hut\nend\n"},
    {"PutAsideUnderAnotherMakersName", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cut\t{work}9-9-9-x_3.old\nend\n"},
    {"BusyFlagOutside", "{gone}_1.bsy", "1\nTALMIR {gone}\n{outside}01c20001.bsy\n"},
    {"RecordOthersMayWrite", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cut\t{work}{gone}_3.old\nend\n",
     0666},
    {"WorkDirectoryOthersMayWrite", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cut\t{work}{gone}_3.old\nend\n",
     0644, 0777},
    {"RecordOfAnotherUser", "{gone}_1.intent",
     "TALMIR join\nnew {work}{gone}_2.new\ntarget {out}01c20001.hut\n"
     "aside {out}01c20001.cut\t{work}{gone}_3.old\nend\n",
     0644, 0755, true},
};

std::string expand(std::string text, const std::string& root) {
  const std::pair<std::string, std::string> words[] = {{"{out}", root + "out/"},
                                                       {"{work}", root + "out/.talmir/"},
                                                       {"{gone}", goneToken()},
                                                       {"{outside}", root + "outside/"}};
  for (const auto& [word, value] : words)
    for (size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), value);
  return text;
}

void PrintTo(const Forged& c, std::ostream* os) { *os << c.name; }

class ForgedRecordTest : public ::testing::TestWithParam<Forged> {};

TEST_P(ForgedRecordTest, OnlyASoundRecordOfOursIsActedOn) {
  const Forged& c = GetParam();
  if (c.otherOwner && ::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir dir;
  const std::string root = dir.path, out = root + "out/", work = out + ".talmir/";
  writeFile(root + "TALMIR.CFG", "outbound " + out + "\nadress 2:450/100\nlogfile " + root +
                                     "talmir.log\nBinkleyMode\ndomain 1-6 fidonet out nodelist\n");
  // What a forged record would delete or move: files outside and in the outbound.
  writeFile(root + "outside/victim", "not mail");
  writeFile(root + "outside/01c20001.bsy", "1\nTALMIR " + goneToken() + "\n\n");
  writeFile(out + "01c20001.hut", "HOLD");
  writeFile(work + goneToken() + "_2.new", "JOINED");
  writeFile(work + goneToken() + "_3.old", "CRASH");
  std::filesystem::create_directory_symlink(root + "outside", root + "out.003");
  std::string record = work + expand(c.recordName, root);
  writeFile(record, expand(c.record, root));
  ::chmod(record.c_str(), c.recordMode);
  ::chmod(work.c_str(), c.workMode);
  if (c.otherOwner) {
    ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0);
  }

  testing::RunResult run = testing::runTalmir({"CHANGE", "2:450/2", "N", "H"}, root);

  if (c.trusted) {
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(readFile(out + "01c20001.cut"), "CRASH");  // put back where it was
    EXPECT_FALSE(fileExists(record));
  } else {
    EXPECT_EQ(run.exitCode, FILE_PROBLEM) << run.out << run.err;
    EXPECT_EQ(readFile(root + "outside/victim"), "not mail");
    EXPECT_TRUE(fileExists(root + "outside/01c20001.bsy"));
    EXPECT_EQ(readFile(out + "01c20001.hut"), "HOLD");
    EXPECT_FALSE(fileExists(out + "01c20001.cux"));
    EXPECT_FALSE(fileExists(root + "outside/01c20001.hut"));
    EXPECT_FALSE(fileExists(root + "outside/taken"));
    EXPECT_TRUE(fileExists(record));
    EXPECT_EQ(readFile(work + goneToken() + "_3.old"), "CRASH");
    std::string log = readFile(root + "talmir.log");
    EXPECT_NE(log.find("ERROR: " + root + "out/.talmir"), std::string::npos) << "the refusal names the record";
  }
}

INSTANTIATE_TEST_SUITE_P(Records, ForgedRecordTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Forged>& info) { return info.param.name; });

}  // namespace
}  // namespace talmir::outbound_test
