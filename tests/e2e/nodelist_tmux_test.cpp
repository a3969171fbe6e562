// The nodelist in the whole program in a real terminal: talmir-nlc compiles
// the list, the main menu's lookup and the poll dialog find its nodes by
// address and by sysop name.
#include <gtest/gtest.h>

#include "support/nodelist_setup.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

TEST(NodelistInTmux, LookupAndPollBySysopName) {
  TempDir dir;
  writeFile(dir / "nl/NODELIST.017",
            "Zone,2,Europe,Brussels,Zed_Zoner,32-2-1,33600,CM\r\n"
            "Host,2448,Berlin_Net,Berlin,Hans_Host,49-30-100,33600,CM\r\n"
            "Hub,100,Berlin_Hub,Berlin,Hubert_Schmidt,49-30-200,33600,CM,XA\r\n"
            ",101,Plain_Node,Spandau,Anna_Smith,49-30-201,300,INA:plain.example\r\n"
            "Pvt,102,Private_Box,Mitte,anna_schulz,-Unpublished-,300\r\n");
  RunResult nlc = runNlc({"nl/NODELIST.017", "nl/nodelist"}, dir.path);
  ASSERT_EQ(nlc.exitCode, 0) << nlc.err;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:2448/1\ndomain 1-6 fidonet out nodelist\nnlpath " +
                                    dir.path + "nl\n");
  writeFile(dir / "out/09900001.out", std::string(60, '\0'));
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path);
  ASSERT_TRUE(tmux.screenContains("2:2448/1")) << tmux.screen();

  tmux.send("F10");
  ASSERT_TRUE(tmux.screenContains("Lookup Nodelist")) << tmux.screen();
  tmux.send("l", true);
  ASSERT_TRUE(tmux.screenContains("Node:")) << tmux.screen();
  tmux.send("100", true);
  tmux.send("Enter");
  EXPECT_TRUE(tmux.screenContains("Berlin Hub")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Sysop:Hubert Schmidt")) << tmux.screen();
  tmux.send("ANNA", true);
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("ADDRESS")) << tmux.screen();
  tmux.send("Down");
  EXPECT_TRUE(tmux.screenContains("Sysop:anna schulz")) << tmux.screen();
  tmux.send("Enter");
  EXPECT_TRUE(tmux.screenContains("2:2448/102 (Pvt)")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Private Box")) << tmux.screen();
  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("Private Box") == std::string::npos; }))
      << tmux.screen();

  tmux.send("M-p");
  ASSERT_TRUE(tmux.screenContains("Poll Node:")) << tmux.screen();
  tmux.send("hubert", true);
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Hubert Schmidt")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Immediate")) << tmux.screen();
  tmux.send("c", true);
  EXPECT_TRUE(waitUntil([&] { return fileExists(dir / "out/09900064.clo"); })) << tmux.screen();

  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}
