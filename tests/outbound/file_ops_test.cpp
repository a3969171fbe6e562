#include "outbound/file_ops.h"

#include "outbound/dir_cache.h"
#include "outbound_fixture.h"

namespace talmir::outbound_test {

using namespace outbound;

TEST_F(OutboundFixture, MoveOrMergeResults) {
  struct Case {
    const char* name;
    const char* source;  // content; null: no file
    const char* target;  // content; null: no file
    int result;
    const char* after;  // target content afterwards
    bool sourceKept;
  } cases[] = {
      {"01c20010.clo", "a\r\n", nullptr, MERGE_MOVED, "a\r\n", false},
      {"01c20010.clo", "a\r\n", "", MERGE_REPLACED_EMPTY, "a\r\n", false},
      {"01c20010.clo", "", "b\r\n", MERGE_SOURCE_EMPTY, "b\r\n", false},
      {"01c20010.clo", "a\r\n", "b\r\n", MERGE_JOINED, "b\r\na\r\n", false},
      // Requests compare as paths do: on a remote that tells A from a, both are wanted.
      {"01c20010.req", "A\r\nB\r\n", "a\r\nB\r\n", MERGE_JOINED, "a\r\nB\r\nA\r\n", false},
      // Two bundles (or counters) with content cannot be joined: both stay.
      {"01c20010.mo0", "one", "two", MERGE_NOT_JOINED, "two", true},
      {"01c20010.$$0", "\x01", "\x02", MERGE_NOT_JOINED, "\x02", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    std::string source = tmp.path + "src.tmp";
    std::filesystem::remove(source);
    put("src.tmp", c.source);
    if (c.target) put(std::string("out/") + c.name, c.target);
    EXPECT_EQ(moveOrMergeFile(source, out + c.name), c.result) << c.name << " " << c.result;
    EXPECT_EQ(text(std::string("out/") + c.name), c.after) << c.name << " " << c.result;
    EXPECT_EQ(fileExists(source), c.sourceKept) << c.name << " " << c.result;
  }
  // A missing source with a missing target changes nothing.
  EXPECT_EQ(moveOrMergeFile(tmp.path + "nothing", out + "01c20011.clo"), MERGE_FAILED);
}

TEST_F(OutboundFixture, MergeMeetsAnExistingNameInAnotherCase) {
  put("out/01C20010.CLO", "old\r\n");
  put("out/01c20010.hlo", "new\r\n");
  DirectoryCache cache;
  EXPECT_EQ(moveOrMergeFile(out + "01c20010.hlo", out + "01c20010.clo", &cache), MERGE_JOINED);
  EXPECT_EQ(names(), std::vector<std::string>{"01C20010.CLO"});
  EXPECT_EQ(text("out/01C20010.CLO"), "old\r\nnew\r\n");

  // A new name is written in lower case.
  put("out/01C20010.HUT", packet('h', "m"));
  EXPECT_EQ(moveOrMergeFile(out + "01C20010.HUT", out + "01C20010.CUT", &cache), MERGE_MOVED);
  EXPECT_TRUE(exists("out/01c20010.cut"));
}

TEST_F(OutboundFixture, FlowLinesJoinOncePerPath) {
  put("a.flo", "^/files/a.zip\r\n/files/B.ZIP\r\n~/files/sent.zip\r\n@/files/c.zip\r\n\r\n/new\n/last");
  put("b.flo", "/files/a.zip\r\n#/files/b.zip\r\n/files/sent.zip\r\n/tail");  // no line end at the end
  ASSERT_TRUE(appendFlowLines(tmp.path + "a.flo", tmp.path + "b.flo"));
  // Paths are compared as the file system compares them: B.ZIP and b.zip are two files.
  EXPECT_EQ(text("b.flo"),
            "/files/a.zip\r\n#/files/b.zip\r\n/files/sent.zip\r\n/tail\r\n"
            "/files/B.ZIP\r\n@/files/c.zip\r\n/new\n/last\r\n");
  EXPECT_EQ(text("a.flo"),
            "^/files/a.zip\r\n/files/B.ZIP\r\n~/files/sent.zip\r\n@/files/c.zip\r\n\r\n/new\n/last");
  EXPECT_FALSE(appendFlowLines(tmp.path + "missing", tmp.path + "b.flo"));

  // Over-long and binary lines are joined whole, once, never split.
  std::string longLine = "/" + std::string(600, 'L');
  std::string binary = std::string("/bin\0ary\x01", 10);
  put("c.flo", longLine + "\r\n" + binary + "\r\n" + longLine + "\r\n");
  put("d.flo", binary + "\r\n");
  ASSERT_TRUE(appendFlowLines(tmp.path + "c.flo", tmp.path + "d.flo"));
  EXPECT_EQ(text("d.flo"), binary + "\r\n" + longLine + "\r\n");
}

TEST_F(OutboundFixture, PacketsJoinOnlyWhole) {
  std::string target = packet('T', "first");
  std::string source = packet('S', "second");
  put("t.pkt", target);
  put("s.pkt", source);
  ASSERT_TRUE(appendPacket(tmp.path + "s.pkt", tmp.path + "t.pkt"));
  EXPECT_EQ(text("t.pkt"), std::string(58, 'T') + "first" + "second" + std::string(2, '\0'));

  struct Case {
    std::string source;
    std::string target;
  } refused[] = {
      {std::string(40, 'S'), packet('T', "x")},              // shorter than a header
      {std::string(58, 'S') + "no end", packet('T', "x")},   // no end marker
      {packet('S', "x"), std::string(58, 'T') + "damaged"},  // target without its end marker
  };
  for (const auto& c : refused) {
    put("s.pkt", c.source);
    put("t.pkt", c.target);
    EXPECT_FALSE(appendPacket(tmp.path + "s.pkt", tmp.path + "t.pkt"));
    EXPECT_EQ(text("t.pkt"), c.target);
    EXPECT_EQ(text("s.pkt"), c.source);
  }
  EXPECT_NE(logText().find("not a whole packet"), std::string::npos);

  // Through moveOrMergeFile a damaged source is kept, never deleted.
  put("out/01c20010.cut", packet('T', "x"));
  put("s.pkt", "garbage but not empty");
  EXPECT_EQ(moveOrMergeFile(tmp.path + "s.pkt", out + "01c20010.cut"), MERGE_NOT_JOINED);
  EXPECT_TRUE(exists("s.pkt"));
}

TEST_F(OutboundFixture, ZeroBytePacketJoinDeletesOnlyTheSource) {
  put("out/01c20010.cut", packet('T', "mail"));
  put("out/01c20010.hut", "");
  EXPECT_EQ(moveOrMergeFile(out + "01c20010.hut", out + "01c20010.cut"), MERGE_SOURCE_EMPTY);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.cut"});
  EXPECT_EQ(text("out/01c20010.cut"), packet('T', "mail"));
}

TEST_F(OutboundFixture, FreezeAndUnfreezeOneFile) {
  put("out/01C20010.CLO", "a\r\n");
  put("out/01c20010.ulo", "b\r\n");
  put("out/01c20010.$$0", "\x01");
  EXPECT_EQ(freezeFile("01C20010.CLO", out + "anything.xyz"), MERGE_JOINED);
  EXPECT_EQ(text("out/01c20010.ulo"), "b\r\na\r\n");
  EXPECT_EQ(freezeFile("01c20010.$$0", out + "01c20010.$$0"), 0);
  EXPECT_EQ(unfreezeFile("01c20010.ulo", out + "01c20010.ulo"), MERGE_MOVED);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.$$0", "01c20010.clo"}));
}

TEST_F(OutboundFixture, MoveFileToAnotherAddress) {
  put("out/01c20010.cut", packet('C', "m"));
  ftn::FtnAddress from{2, 450, 16, 0, ftn::FORM_3D};
  EXPECT_EQ(moveFileToAddress("01c20010.cut", from, {2, 450, 16, 1, ftn::FORM_4D}), MERGE_MOVED);
  EXPECT_EQ(names("out/01c20010.pnt/"), std::vector<std::string>{"00000001.cut"});
}

TEST_F(OutboundFixture, ALineTheMailerSentAlreadyDoesNotSwallowANewAttachOfThatFile) {
  // An interrupted session left "~" on what it sent; the same path attached again must still go.
  put("a.flo", "^/files/a.zip\r\n~/files/b.zip\r\n");
  put("b.flo", "~/files/a.zip\r\n~/files/b.zip\r\n");
  ASSERT_TRUE(appendFlowLines(tmp.path + "a.flo", tmp.path + "b.flo"));
  EXPECT_EQ(text("b.flo"), "~/files/a.zip\r\n~/files/b.zip\r\n^/files/a.zip\r\n");
}

}  // namespace talmir::outbound_test
