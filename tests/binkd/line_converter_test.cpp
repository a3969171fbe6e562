// binkd's lines turned into session events: the phrase table (each event
// shown in the mailer's words), the mailer line each session takes, files on
// their way together, names that are only data, and lines that are no
// session's or no line of binkd's at all.
#include "binkd/line_converter.h"

#include <gtest/gtest.h>

#include "binkd/binkd_fixture.h"
#include "monitor/event_text.h"
#include "monitor/session_update.h"

using namespace talmir;
using namespace talmir::binkd;
using talmir::testing::binkdLine;

namespace {

std::string textOf(const BinkdEvent& event) { return monitor::eventText(event.event.event); }

struct Converter {
  LineConverter converter;
  explicit Converter(size_t slots = 4) { resetConverter(converter, slots); }
  std::vector<BinkdEvent> feed(const std::string& line) {
    std::vector<BinkdEvent> events;
    convertLine(converter, line, 0, events);
    return events;
  }
  std::vector<std::string> texts(const std::string& line) {
    std::vector<std::string> out;
    for (const auto& event : feed(line)) out.push_back(textOf(event));
    return out;
  }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST(BinkdConverter, EachPhraseOfASessionBecomesTheMailersOwn) {
  Converter c;
  struct Case {
    std::string binkd;
    Texts status;
  };
  const Case session[] = {
      {"call to 2:450/17@fidonet", {"Mailing (2:450/17)"}},
      {"trying 127.0.0.1 [127.0.0.1]:24712...", {}},
      {"outgoing session with 127.0.0.1:24712", {"Connected at 0"}},
      {"addr: 2:450/17@fidonet", {"Address: 2:450/17"}},
      {"addr: 2:450/18.5@fidonet (n/a or busy)", {"Address: 2:450/18.5"}},
      {"pwd protected session (MD5)", {"Password protected"}},
      {"sending /srv/out/01c20011.hut as 8a05ada2.pkt (286)",
       {"ZSEND/32 01c20011.hut > 8a05ada2.pkt (286), 0 min."}},
      {"sent: /srv/out/01c20011.hut (286, 286.00 CPS, 2:450/17@fidonet)", {"Sent-Z"}},
      {"receiving att(1).txt (6 byte(s), off 0)", {"ZRECV/32 att(1).txt (6), 0 min."}},
      {"rcvd: att(1).txt (6, 6.00 CPS, 2:450/17@fidonet)", {"Rcvd-Z"}},
      {"removing from spool: /srv/out/01c20011.hut", {}},
  };
  for (const auto& step : session) EXPECT_EQ(c.texts(binkdLine(40, step.binkd)), step.status) << step.binkd;
  auto end =
      c.feed(binkdLine(40, "done (to 2:450/17@fidonet, OK, S/R: 1/1 (286/6 bytes))", "17 Dec 00:03:24"));
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(textOf(end[0]), "Address: 2:450/17");
  EXPECT_EQ(monitor::eventStatusLine(end[1].event, STATUS_SOURCE),
            "+ 17 Dec 00:03:24 bkd  Connection for 01:23\n");
  EXPECT_TRUE(end[1].closes);
  EXPECT_TRUE(c.converter.sessions.empty());

  EXPECT_EQ(c.texts(binkdLine(41, "incoming session with host.example [10.0.0.1]")),
            Texts{"Incoming call at 0"});
  EXPECT_EQ(c.texts(binkdLine(41, "done (from ?, failed, S/R: 0/0 (0/0 bytes))", "17 Dec 00:02:03")),
            Texts{"Mail failed 00:02"});
  EXPECT_EQ(c.texts(binkdLine(42, "call to 2:450/18@fidonet")), Texts{"Mailing (2:450/18)"});
  EXPECT_EQ(c.texts(binkdLine(42, "connection to 2:450/18@fidonet failed: Connection refused",
                              "17 Dec 00:02:01", '?')),
            Texts{"No connect"});
}

TEST(BinkdConverter, ParallelSessionsTakeTheFirstFreeLineAndGiveItBack) {
  Converter c(2);
  EXPECT_EQ(c.feed(binkdLine(10, "call to 2:450/1@fidonet"))[0].slot, 0u);
  EXPECT_EQ(c.feed(binkdLine(11, "incoming session with 127.0.0.1"))[0].slot, 1u);
  EXPECT_EQ(c.feed(binkdLine(12, "call to 2:450/3@fidonet"))[0].slot, NO_SLOT);  // both lines taken
  EXPECT_EQ(c.feed(binkdLine(12, "addr: 2:450/3@fidonet"))[0].slot, NO_SLOT);
  c.feed(binkdLine(10, "done (to 2:450/1@fidonet, OK, S/R: 0/0 (0/0 bytes))"));
  EXPECT_EQ(c.feed(binkdLine(13, "call to 2:450/4@fidonet"))[0].slot, 0u);
  // The process of the second ended without a "done": its line is free.
  auto aborted = c.feed(binkdLine(9, "rc(11)=1", "17 Dec 00:05:00", ' '));
  ASSERT_EQ(aborted.size(), 1u);
  EXPECT_EQ(aborted[0].pid, 11u);
  EXPECT_EQ(aborted[0].slot, 1u);
  EXPECT_EQ(textOf(aborted[0]), "Aborted");
  EXPECT_EQ(c.feed(binkdLine(14, "call to 2:450/5@fidonet"))[0].slot, 1u);
  // A new session of a process that still had one open ends that one first.
  auto again = c.texts(binkdLine(14, "call to 2:450/6@fidonet"));
  EXPECT_EQ(again, (Texts{"Aborted", "Mailing (2:450/6)"}));
}

TEST(BinkdConverter, FilesOnTheirWayTogetherAreCountedOnceEachWithTheirOwnSize) {
  Converter c;
  monitor::LiveState state;
  std::optional<history::SessionRecord> ended;
  auto apply = [&](const std::string& text) {
    for (const auto& event : c.feed(binkdLine(7, text)))
      if (auto change = monitor::applyEvent(state, event.event, 0); change.ended) ended = change.ended;
  };
  apply("call to 2:5020/1.5@fidonet");
  apply("sending /o/139c0001.pnt/00000005.dut as 8a05ada2.pkt (286)");
  apply("sending /o.001/00fa0002.hut as d28f4c19.pkt (372)");
  apply("sending /files/report.txt as report.txt (1000)");
  apply("sent: /o/139c0001.pnt/00000005.dut (286, 286.00 CPS, 2:5020/1.5@fidonet)");
  apply("sent: /o.001/00fa0002.hut (372, 372.00 CPS, 2:5020/1.5@fidonet)");
  apply("sent: /files/report.txt (1000, 1000.00 CPS, 2:5020/1.5@fidonet)");
  apply("receiving 0000fff0.su0 (50 byte(s), off 0)");
  apply("rcvd: 0000fff0.su0 (50, 50.00 CPS, 2:5020/1.5@fidonet)");
  apply("rcvd: unannounced.bin (7, 7.00 CPS, 2:5020/1.5@fidonet)");
  apply("done (to 2:5020/1.5@fidonet, OK, S/R: 3/2 (1658/57 bytes))");
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->mailSent, 2);
  EXPECT_EQ(ended->mailBytesSent, 658u);
  EXPECT_EQ(ended->filesSent, 1);
  EXPECT_EQ(ended->fileBytesSent, 1000u);
  EXPECT_EQ(ended->mailReceived, 1);  // a day-of-week bundle is mail
  EXPECT_EQ(ended->mailBytesReceived, 50u);
  EXPECT_EQ(ended->filesReceived, 1);
  EXPECT_EQ(ended->fileBytesReceived, 7u);
  EXPECT_EQ((ended->address), (ftn::FtnAddress{2, 5020, 1, 5, ended->address.form}));
}

TEST(BinkdConverter, LinesOfNoSessionAndLinesBinkdDidNotWriteGiveNothing) {
  const std::string lines[] = {
      "",
      "garbage",
      "+ 17 Dec 00:02:01 [abc] call to 2:450/1@fidonet",
      "+ 17 Xyz 00:02:01 [1] call to 2:450/1@fidonet",
      "+ 17 Dec 24:02:01 [1] call to 2:450/1@fidonet",
      "+ 17 Dec 00:02:01 [1]call to 2:450/1@fidonet",
      "* 17 Dec 00:02:01 [1] call to 2:450/1@fidonet",
      "+ 17 Dec 00:02:01 [99999999999] call to 2:450/1@fidonet",
      "+ 17 Dec 00:02:01 [] call to 2:450/1@fidonet",
      "+ 17 Dec 00:02:01 [1",
      binkdLine(1, "sent: /o/x.hut (1, 1.00 CPS, 2:450/1@fidonet)"),
      binkdLine(1, "done (to 2:450/1@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
      binkdLine(1, "connection to 2:450/1@fidonet failed: Connection refused"),
      binkdLine(1, "rc(2)=0"),
      binkdLine(1, "Call To 2:450/1@fidonet"),
  };
  Converter c;
  for (const auto& line : lines) EXPECT_TRUE(c.feed(line).empty()) << line;
  EXPECT_TRUE(c.converter.sessions.empty());
  // A session's lines that are not whole give nothing either.
  c.feed(binkdLine(2, "call to 2:450/2@fidonet"));
  for (const char* text : {"sending /o/x.hut", "sending /o/x.hut as x.pkt (", "sent: /o/x.hut",
                           "receiving x.pkt (1)", "rcvd: x.pkt (x)", "done (nothing)", "connection to x"})
    EXPECT_TRUE(c.feed(binkdLine(2, text)).empty()) << text;
}

TEST(BinkdConverter, ShownLinesStayShortAndPlainWhateverTheLogHolds) {
  Converter c;
  c.feed(binkdLine(3, "incoming session with 127.0.0.1"));
  std::string name = std::string(300, 'n') + "\x1b[2J\x07" + "ab(c)>d,e.pkt";
  auto events = c.feed(binkdLine(3, "receiving " + name + " (5 byte(s), off 0)"));
  ASSERT_EQ(events.size(), 1u);
  const std::string line = monitor::eventStatusLine(events[0].event, STATUS_SOURCE);
  EXPECT_LE(line.size(), 23u + 100u);
  for (char ch : line.substr(0, line.size() - 1)) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u);
  EXPECT_TRUE(line.ends_with("n?[2J?ab(c)>d,e.pkt (5), 0 min.\n")) << line;
  monitor::LiveState state;
  state.sessionState = monitor::SESSION_INCOMING;
  monitor::applyEvent(state, events[0].event, 0);
  EXPECT_EQ(state.receiveKind, monitor::TRANSFER_MAIL);
  EXPECT_EQ(state.receiveSize, 5u);

  // More sessions at once than are kept: the oldest is given up.
  Converter many(1);
  for (uint32_t pid = 1; pid <= OPEN_SESSIONS_MAX; ++pid)
    many.feed(binkdLine(pid, "call to 2:450/1@fidonet"));
  auto over = many.texts(binkdLine(OPEN_SESSIONS_MAX + 1, "call to 2:450/1@fidonet"));
  EXPECT_EQ(over, (Texts{"Aborted", "Mailing (2:450/1)"}));
  EXPECT_EQ(many.converter.sessions.size(), OPEN_SESSIONS_MAX);
  EXPECT_EQ(many.converter.sessions.front().pid, 2u);
}

// A remote may name its files anything, the mailer's own phrases and
// punctuation included: the name is carried whole, and neither the sizes nor
// the session's course depend on what it holds.
TEST(BinkdConverter, FileNamesThatLookLikeStatusPhrasesAreOnlyData) {
  struct Case {
    std::string name;
    uint32_t size;
    uint16_t kind;
  };
  const Case cases[] = {
      {"ZSEND/32 x (9), 0 min.", 101, monitor::TRANSFER_FILE},
      {"Sent-Z, 0 min.pkt", 202, monitor::TRANSFER_MAIL},
      {"a > b\\c (7), 1 min.", 303, monitor::TRANSFER_FILE},
      {"Connection for 00:01 (x).su0", 404, monitor::TRANSFER_MAIL},
      {"No connect", 505, monitor::TRANSFER_FILE},
  };
  Converter c;
  monitor::LiveState state;
  std::optional<history::SessionRecord> ended;
  std::vector<monitor::SessionEvent> seen;
  auto apply = [&](const std::string& text, const std::string& stamp = "17 Dec 00:02:01") {
    for (const auto& event : c.feed(binkdLine(9, text, stamp))) {
      seen.push_back(event.event.event);
      if (auto change = monitor::applyEvent(state, event.event, 0); change.ended) ended = change.ended;
    }
  };
  apply("call to 2:450/17@fidonet");
  uint64_t mailBytes = 0, fileBytes = 0;
  for (const auto& k : cases) {
    const std::string size = std::to_string(k.size);
    seen.clear();
    apply("sending /out/f.hut as " + k.name + " (" + size + ")");
    apply("receiving " + k.name + " (" + size + " byte(s), off 0)");
    const monitor::FileTransfer file{k.name, k.size, k.kind};
    ASSERT_EQ(seen.size(), 2u) << k.name;
    EXPECT_EQ(seen[0],
              monitor::SessionEvent(monitor::TransferBegun{monitor::Direction::SEND, file, "f.hut"}));
    EXPECT_EQ(seen[1], monitor::SessionEvent(monitor::TransferBegun{monitor::Direction::RECEIVE, file, {}}));
    EXPECT_EQ(state.sendName, k.name.substr(0, monitor::TRANSFER_NAME_MAX)) << k.name;
    EXPECT_EQ(state.receiveSize, k.size) << k.name;
    apply("sent: /out/f.hut (" + size + ", 1.00 CPS, 2:450/17@fidonet)");
    apply("rcvd: " + k.name + " (" + size + ", 1.00 CPS, 2:450/17@fidonet)");
    EXPECT_EQ(state.sessionState, monitor::SESSION_OUTGOING) << k.name;
    (k.kind == monitor::TRANSFER_MAIL ? mailBytes : fileBytes) += k.size;
  }
  apply("done (to 2:450/17@fidonet, OK, S/R: 5/5 (1515/1515 bytes))", "17 Dec 00:03:04");
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->mailSent, 2);
  EXPECT_EQ(ended->mailBytesSent, mailBytes);
  EXPECT_EQ(ended->filesSent, 3);
  EXPECT_EQ(ended->fileBytesSent, fileBytes);
  EXPECT_EQ(ended->mailReceived, 2);
  EXPECT_EQ(ended->mailBytesReceived, mailBytes);
  EXPECT_EQ(ended->filesReceived, 3);
  EXPECT_EQ(ended->fileBytesReceived, fileBytes);
  EXPECT_EQ(ended->duration, "01:03");
  EXPECT_EQ(ended->flags, history::SESSION_FLAG_OUTGOING | history::SESSION_FLAG_COMPLETE);
}
