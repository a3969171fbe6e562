#include "outbound/selections.h"

#include "outbound_fixture.h"

namespace talmir::outbound_test {

using namespace outbound;

TEST_F(OutboundFixture, ChangeOneFlavourByPatternJoinsExistingFiles) {
  put("out/01c20010.hut", packet('H', "hold"));
  put("out/01C20010.CUT", packet('C', "crash"));
  put("out/01c20010.hlo", "/f/a\r\n");
  put("out/01c20010.dlo", "/f/d\r\n");
  put("out/025800001.hut", "");  // not an outbound name
  put("out/02580001.hut", packet('H', "other net"));
  scanOutbound();
  EXPECT_EQ(changeFlavourMatching("2:450/*", 'C', 'h'), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"01C20010.CUT", "01c20010.clo", "01c20010.dlo",
                                               "025800001.hut", "02580001.hut"}));
  EXPECT_EQ(text("out/01C20010.CUT"), std::string(58, 'C') + "crash" + "hold" + std::string(2, '\0'));
  EXPECT_EQ(changeFlavourMatching("2:450/*", 'C', 'h'), 0);  // nothing of that flavour left
  EXPECT_EQ(changeFlavourMatching("2:450/*", 'X', '*'), 0);  // not a flavour
}

TEST_F(OutboundFixture, ChangeEveryNodeToNormal) {
  put("out/01c20010.hut", packet('H', "a"));
  put("out/01c20011.clo", "/f/a\r\n");
  put("out.001/00010001.dut", packet('D', "b"));
  put("out/01c20012.req", "FILES\r\n");  // no mail to change: counts one all the same
  scanOutbound();
  EXPECT_EQ(changeFlavourEveryNode('n', '*'), 4);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.out", "01c20011.flo", "01c20012.req"}));
  EXPECT_EQ(names("out.001/"), std::vector<std::string>{"00010001.out"});
}

TEST_F(OutboundFixture, EveryFormSkipsABusyNodeAndSaysSo) {
  put("out/01c20010.hut", packet('H', "a"));
  put("out/01c20010.bsy", "1\n");
  put("out/01c20011.hut", packet('H', "b"));
  scanOutbound();
  EXPECT_EQ(changeFlavourMatching("2:450/*", 'C', 'H'), 1);
  EXPECT_EQ(changeFlavourMatching("2:450/*", 'D', '*'), 1);
  EXPECT_EQ(freezeMatching("2:450/*", true), 1);
  EXPECT_EQ(readdressMatching("2:450/16", {2, 450, 30, 0, ftn::FORM_3D}), 0);
  EXPECT_TRUE(exists("out/01c20010.hut"));
  EXPECT_TRUE(exists("out/01c20011.dux"));
  std::string log = logText();
  size_t busy = 0;
  for (size_t at = log.find("Node is busy."); at != std::string::npos; at = log.find("Node is busy.", at + 1))
    ++busy;
  EXPECT_EQ(busy, 4u);
}

// A node that has no mail of the flavour asked for changes nothing: it is not
// held, so its busy flag neither stops the command nor counts as skipped.
TEST_F(OutboundFixture, ABusyNodeWithNothingToChangeIsLeftAlone) {
  put("out/01c20010.hut", packet('H', "a"));
  put("out/01c20010.bsy", "1\n");
  put("out/01c20011.dut", packet('D', "b"));
  put("out/01c20012.clo", "");  // a crash poll
  scanOutbound();
  EXPECT_EQ(changeFlavourMatching("2:450/*", 'C', 'D'), 1);
  EXPECT_EQ(logText().find("Node is busy."), std::string::npos);
  EXPECT_EQ(changeFlavourEveryNode('C', '*'), 2);  // the busy node has hold mail to change
  EXPECT_NE(logText().find("Skipped 2:450/16: Node is busy."), std::string::npos);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"01c20010.bsy", "01c20010.hut", "01c20011.cut", "01c20012.clo"}));
  EXPECT_EQ(changeFlavourEveryNode('H', '*'), 3);  // its hold mail is hold already
  EXPECT_EQ(names(),
            (std::vector<std::string>{"01c20010.bsy", "01c20010.hut", "01c20011.hut", "01c20012.hlo"}));
  EXPECT_EQ(text("out/01c20012.hlo"), "");  // the poll stays a poll
}

TEST_F(OutboundFixture, FreezeAndUnfreezeByPattern) {
  put("out/01c20010.clo", "/f/a\r\n");
  put("out/01c20011.cut", packet('C', "b"));
  put("out/02580001.cut", packet('C', "c"));
  scanOutbound();
  EXPECT_EQ(freezeMatching("2:450/*", true), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.ulo", "01c20011.cux", "02580001.cut"}));
  EXPECT_EQ(freezeMatching("2:450/*", true), 0);
  EXPECT_EQ(freezeMatching("*:*/*", false), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.clo", "01c20011.cut", "02580001.cut"}));
}

TEST_F(OutboundFixture, ReaddressByPatternVisitsAdjacentMergedNodes) {
  put("out/01c20010.cut", packet('A', "16"));
  put("out/01c20011.cut", packet('B', "17"));
  put("out/01c20014.cut", packet('T', "20"));
  config::settings.sortOutbound = true;
  scanOutbound();
  EXPECT_EQ(readdressMatching("2:450/1*", {2, 450, 20, 0, ftn::FORM_3D}), 2);
  ASSERT_EQ(outbound::nodes.size(), 1u);
  EXPECT_EQ(outbound::nodes[0].node, 20);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20014.cut"});
  EXPECT_EQ(text("out/01c20014.cut"), std::string(58, 'T') + "201617" + std::string(2, '\0'));
  EXPECT_NE(logText().find("Readdressed 2:450/16 to 2:450/20: 1 file"), std::string::npos);

  EXPECT_EQ(readdressMatching("2:450/20", {1, 1, 1, 0, ftn::FORM_3D}), 0);
  EXPECT_NE(logText().find("Skipped 2:450/20: Error, zone must be the same"), std::string::npos);
}

// Many nodes into one: each file name of the target gets every source's
// content in one change: packets' messages in list order after the target's
// own, flow lines once each, bundles under free names with their lines
// following them, a poll carried by the target's flow file. Nodes that
// cannot go stay as they were.
TEST_F(OutboundFixture, ReaddressOfManyNodesGathersEveryFileOfTheTargetOnce) {
  put("out/01c20005.cut", packet('T', "t"));
  put("out/01c20005.su0", "the target's bundle");
  put("out/01c20005.clo", "#" + out + "01c20005.su0\r\n");
  for (int node = 1; node <= 4; ++node) {
    char base[16];
    std::snprintf(base, sizeof base, "01c2000%d", node);
    put(std::string("out/") + base + ".cut", packet('S', std::to_string(node)));
    put(std::string("out/") + base + ".su0", "bundle " + std::to_string(node));
    put(std::string("out/") + base + ".clo", "#" + out + base + ".su0\r\n/f/shared\r\n");
  }
  put("out/01c20006.clo", "");  // a poll
  put("out/01c20007.hut", packet('H', "7"));
  put("out/01c20007.bsy", "1\n");  // busy: stays
  config::settings.sortOutbound = true;
  scanOutbound();
  EXPECT_EQ(readdressMatching("2:450/*", {2, 450, 5, 0, ftn::FORM_3D}), 5);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20005.clo", "01c20005.cut", "01c20005.su0", "01c20005.su1",
                                               "01c20005.su2", "01c20005.su3", "01c20005.su4", "01c20007.bsy",
                                               "01c20007.hut"}));
  EXPECT_EQ(text("out/01c20005.cut"), std::string(58, 'T') + "t1234" + std::string(2, '\0'));
  EXPECT_EQ(text("out/01c20005.clo"), "#" + out + "01c20005.su0\r\n#" + out +
                                          "01c20005.su1\r\n/f/shared\r\n#" + out + "01c20005.su2\r\n#" + out +
                                          "01c20005.su3\r\n#" + out + "01c20005.su4\r\n");
  for (int b = 1; b <= 4; ++b)
    EXPECT_EQ(text("out/01c20005.su" + std::to_string(b)), "bundle " + std::to_string(b));
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
  ASSERT_EQ(outbound::nodes.size(), 2u);
  EXPECT_EQ(outbound::nodes[0].node, 5);
  EXPECT_EQ(outbound::nodes[1].node, 7);
  EXPECT_NE(logText().find("Readdressed 2:450/1 to 2:450/5: 3 files"), std::string::npos);
  EXPECT_NE(logText().find("Skipped 2:450/5: Identical adresses not allowed here"), std::string::npos)
      << logText();
  EXPECT_NE(logText().find("Skipped 2:450/7: Node is busy."), std::string::npos);
}

}  // namespace talmir::outbound_test
