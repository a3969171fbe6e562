// binkd's state on the node list: its busy flags (B), its hold of a node's
// calls (W), its failed calls as Tried; the flavour changes keep them, a
// change to crash and a crash poll lift the hold, "all counters" clears it.
// ifcico's .sts in place of binkd's counters.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "config/settings.h"
#include "core/result_codes.h"
#include "outbound/mailer_state.h"
#include "outbound/dial_counters.h"
#include "outbound/operations.h"
#include "outbound/polls.h"
#include "outbound/selections.h"
#include "outbound/status_text.h"
#include "outbound_fixture.h"
#include "platform/clock.h"

namespace talmir::outbound_test {

using namespace outbound;

namespace {

constexpr const char* IFCICO = "/usr/lib/ifmail/ifcico";

const ftn::FtnAddress NODE_16{2, 450, 16, 0, ftn::FORM_3D};

std::string holdUntil(int64_t secondsFromNow) {
  return std::to_string(platform::epochSeconds() + secondsFromNow);
}

// binkd's .try: ok and bad counts, the reason with its length byte.
std::string tries(uint16_t ok, uint16_t bad, const std::string& reason) {
  std::string bytes{static_cast<char>(ok & 0xFF), static_cast<char>(ok >> 8), static_cast<char>(bad & 0xFF),
                    static_cast<char>(bad >> 8), static_cast<char>(reason.size())};
  return bytes + reason;
}

}  // namespace

TEST_F(OutboundFixture, TheMailersFilesMarkTheNodesEntry) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* status;  // null: no entry
    uint16_t tried;
  } cases[] = {
      {"in session", {{"01c20010.clo", ""}, {"01c20010.bsy", "6769\n"}}, "--BC--------", 0},
      {"calling", {{"01C20010.CSY", "6769\n"}, {"01c20010.hut", "x"}}, "--B--H------", 0},
      {"held", {{"01c20010.cut", "x"}, {"01c20010.hld", holdUntil(600)}}, "---CW-------", 0},
      {"hold over", {{"01c20010.cut", "x"}, {"01c20010.hld", holdUntil(-5)}}, "---C--------", 0},
      {"hold unreadable", {{"01c20010.cut", "x"}, {"01c20010.hld", "soon"}}, "---C--------", 0},
      {"failed calls",
       {{"01c20010.clo", ""}, {"01c20010.try", tries(0, 3, "Connection refused")}},
       "---C--------",
       3},
      // The no-connect counter is the Tried count when there is one, whichever comes first.
      {"both counters",
       {{"01c20010.try", tries(0, 3, "refused")},
        {"01c20010.clo", ""},
        {"01c20010.$$0", std::string("\x05\0", 2)}},
       "---C--------",
       5},
      {"state alone lists nothing",
       {{"01c20010.bsy", "6769\n"},
        {"01c20010.hld", holdUntil(600)},
        {"01c20010.try", tries(1, 0, "CONNECT/BND")}},
       nullptr,
       0},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    for (const auto& [name, content] : c.files) put("out/" + name, content);
    NodeEntry* entry = scanned("2:450/16");
    if (!c.status) {
      EXPECT_TRUE(outbound::nodes.empty()) << c.name;
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(statusText(entry->status), c.status) << c.name;
    EXPECT_EQ(entry->tries, c.tried) << c.name;
  }
  // A point's own flags, in its point directory.
  put("out/01c20010.pnt/00000001.cut", "x");
  put("out/01c20010.pnt/00000001.hld", holdUntil(600));
  ASSERT_NE(scanned("2:450/16.1"), nullptr);
  EXPECT_EQ(statusText(entryOf("2:450/16.1")->status), "---CW-------");
}

TEST_F(OutboundFixture, FlavourChangesKeepTheMailersStateCrashLiftsTheHold) {
  put("out/01c20010.hlo", "/f/a\r\n");
  put("out/01c20010.hld", holdUntil(600));
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(changeFlavour(*entry, 'D'), core::RC_OK);
  EXPECT_EQ(statusText(entry->status), "----W--D----");
  ASSERT_EQ(killNodeMail(0, KILL_MAIL), core::RC_OK);
  EXPECT_EQ(statusText(entry->status), "----W-------");
  EXPECT_TRUE(exists("out/01c20010.hld"));

  // A change to crash, of the whole node or by flavour, ends the hold: the call is wanted now.
  put("out/01c20010.hlo", "/f/a\r\n");
  entry = scanned("2:450/16");
  ASSERT_EQ(changeFlavour(*entry, 'C'), core::RC_OK);
  EXPECT_EQ(statusText(entry->status), "---C--------");
  EXPECT_FALSE(exists("out/01c20010.hld"));
  EXPECT_NE(logText().find("Lifted the mailer's hold on 2:450/16: 01c20010.hld removed"), std::string::npos);
  put("out/01c20011.hut", packet('H', ""));
  put("out/01c20011.hld", holdUntil(600));
  put("out/01c20012.hut", packet('H', ""));
  put("out/01c20012.hld", holdUntil(600));
  scanOutbound();
  EXPECT_EQ(changeFlavourMatching("2:450/17", 'C', 'D'), 0);  // nothing changed: the hold stays
  EXPECT_TRUE(exists("out/01c20011.hld"));
  EXPECT_EQ(changeFlavourMatching("2:450/17", 'C', 'H'), 1);
  EXPECT_FALSE(exists("out/01c20011.hld"));
  EXPECT_EQ(changeFlavourMatching("2:450/18", 'D', 'H'), 1);  // not to crash: the hold stays
  EXPECT_TRUE(exists("out/01c20012.hld"));

  // Mail that is crash already: the change still ends the hold, under the node's busy flag.
  put("out/01c20013.clo", "/f/a\r\n");
  put("out/01c20013.hld", holdUntil(600));
  put("out/01c20013.bsy", std::to_string(getpid()) + "\n");
  entry = scanned("2:450/19");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(statusText(entry->status), "--BCW-------");
  EXPECT_EQ(changeFlavour(*entry, 'C'), core::RC_NODE_BUSY);
  EXPECT_TRUE(exists("out/01c20013.hld"));
  std::filesystem::remove(out + "01c20013.bsy");
  entry = scanned("2:450/19");
  ASSERT_EQ(changeFlavour(*entry, 'C'), core::RC_OK);
  EXPECT_FALSE(exists("out/01c20013.hld"));
  EXPECT_FALSE(exists("out/01c20013.bsy"));
}

TEST_F(OutboundFixture, ACrashPollLiftsTheHoldOthersDoNot) {
  put("out/01c20010.hld", holdUntil(600));
  std::string path;
  ASSERT_EQ(createPoll(NODE_16, 'h', path), core::RC_OK);
  EXPECT_TRUE(exists("out/01c20010.hld"));
  ASSERT_EQ(createPoll(NODE_16, 'c', path), core::RC_OK);
  EXPECT_FALSE(exists("out/01c20010.hld"));
  // Also when the crash poll was there already.
  put("out/01c20010.hld", holdUntil(600));
  ASSERT_EQ(createPoll(NODE_16, 'C', path), core::RC_OK);
  EXPECT_FALSE(exists("out/01c20010.hld"));
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.clo", "01c20010.hlo"}));
}

TEST_F(OutboundFixture, ClearingAllCountersTakesTheMailersCountersAndHold) {
  put("out/01c20010.clo", "");
  put("out/01c20010.$$0", std::string("\x02\0", 2));
  put("out/01C20010.TRY", tries(0, 7, "refused"));
  put("out/01c20010.hld", holdUntil(600));
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->tries, 2);
  EXPECT_EQ(statusText(entry->status), "---CW-------");
  // Without $$0 the Tried count is the mailer's failed calls.
  ASSERT_EQ(resetDialCounters(*entry, 'n'), 0);
  EXPECT_EQ(entry->tries, 7);
  ASSERT_EQ(resetDialCounters(*entry, 'a'), 0);
  EXPECT_EQ(entry->tries, 0);
  EXPECT_EQ(statusText(entry->status), "---C--------");
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.clo"});
  EXPECT_NE(logText().find("Cleared 2:450/16 dial counters (all): 2 files"), std::string::npos);
  NodeEntry rescanned = *scanned("2:450/16");
  EXPECT_EQ(statusText(rescanned.status), "---C--------");
  EXPECT_EQ(rescanned.tries, 0);
}

// ifcico counts a node's failed calls in its .sts ("time retries code"):
// written here by ifcico itself, calling a port where nothing listens.
TEST_F(OutboundFixture, IfcicosStatusFileIsItsTriedCountAndClearedWithTheCounters) {
  ASSERT_EQ(access(IFCICO, X_OK), 0) << "ifcico is needed for this test (scripts/install-deps.sh)";
  config::settings.mailer = config::Mailer::IFCICO;
  put("out/01c20010.cut", std::string(60, '\0'));
  put("ifcico.cfg", "logfile " + tmp.path + "iflog\ndebugfile " + tmp.path + "ifdebug\naddress 2:450/100\n" +
                        "inbound " + tmp.path + "in\noutbound " + tmp.path + "out\nnodelist " + tmp.path +
                        "nodelist\n");
  std::string call = std::string(IFCICO) + " -I " + tmp.path + "ifcico.cfg -r1 -a 127.0.0.1:1 f16.n450.z2";
  ASSERT_NE(std::system(call.c_str()), 0);  // the call fails
  ASSERT_TRUE(exists("out/01c20010.sts")) << "ifcico wrote no status file";
  auto status = parseCallStatus(text("out/01c20010.sts"));
  ASSERT_TRUE(status.has_value()) << text("out/01c20010.sts");
  EXPECT_EQ(status->retries, 1);
  EXPECT_NEAR(static_cast<double>(status->lastCall), static_cast<double>(platform::epochSeconds()), 60);

  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->tries, 1);
  put("out/01c20010.sts", "1797498356 5 2\n");
  put("out/01c20010.try", tries(0, 9, "binkd's, not ifcico's"));
  entry = scanned("2:450/16");
  EXPECT_EQ(entry->tries, 5);

  // ifcico has no $$0: clearing the no-connect counter takes the .sts.
  ASSERT_EQ(resetDialCounters(*entry, 'n'), 0);
  EXPECT_EQ(entry->tries, 0);
  EXPECT_FALSE(exists("out/01c20010.sts"));
  EXPECT_EQ(resetDialCounters(*entry, 'n'), 1);  // nothing left to clear
  put("out/01c20010.sts", "1797498356 3 2\n");
  ASSERT_EQ(resetDialCounters(*entry, 'a'), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.cut"});
  EXPECT_EQ(scanned("2:450/16")->tries, 0);

  // With binkd the .sts is nobody's counter and stays.
  config::settings.mailer = config::Mailer::BINKD;
  put("out/01c20010.sts", "1797498356 3 2\n");
  EXPECT_EQ(scanned("2:450/16")->tries, 0);
  ASSERT_EQ(resetDialCounters(*scanned("2:450/16"), 'a'), 0);
  EXPECT_TRUE(exists("out/01c20010.sts"));
}

TEST(CallStatus, ReadsIfcicosLineAndRefusesOthers) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t retries;
  };
  for (Case c : {Case{"1797498356 1 2\n", true, 1}, Case{"1797498356 0 0", true, 0},
                 Case{"  1797498356  12  3  ", true, 12}, Case{"1797498356 99999 2\n", true, 65535},
                 Case{"", false, 0}, Case{"1797498356 1", false, 0}, Case{"\x02\x00\x07\x00", false, 0},
                 Case{"time retries code", false, 0}}) {
    auto status = parseCallStatus(c.text);
    ASSERT_EQ(status.has_value(), c.ok) << c.text;
    if (status) EXPECT_EQ(status->retries, c.retries) << c.text;
  }
}

}  // namespace talmir::outbound_test
