// The session-activity parser through handlePipeLine: whole sessions as the
// mailer reports them, and the records they end in.
#include "monitor/session_parser.h"

#include <gtest/gtest.h>

#include <limits>

#include "history/history_format.h"
#include "history/status_line.h"
#include "monitor/monitor_fixture.h"
#include "monitor/pipe_line.h"

using namespace talmir;
using namespace talmir::history;
using talmir::testing::statusLine;

namespace {

struct SessionParserTest : ::testing::Test {
  talmir::testing::MonitorLines fixture;
  void SetUp() override {
    fixture.install(talmir::testing::twoPipes());
    monitor::setShownLine(99);  // nothing is drawn
  }
  void TearDown() override { fixture.remove(); }

  void feed(const std::vector<std::string>& texts, size_t line = 0) {
    for (const auto& text : texts) monitor::handlePipeLine(statusLine(text), line);
  }
  monitor::LiveState live(size_t line = 0) { return monitor::liveSnapshot(monitor::lines[line]); }
  SessionRecord onlyRecord() {
    auto ended = fixture.endedSessions();
    EXPECT_EQ(ended.size(), 1u);
    return ended.empty() ? SessionRecord{} : ended[0].record;
  }
};

void put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void put32(std::string& bytes, size_t at, uint32_t value) {
  put16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

SessionRecord blankRecord() {
  SessionRecord r;
  r.address = ftn::FtnAddress{0, 0, 0, 0, 0};
  r.timeStamp = "05 Mar 14:03:22";
  return r;
}

}  // namespace

TEST_F(SessionParserTest, OutgoingSessionCountsMailAndFilesBothWays) {
  feed({"Mailing 2:240/5 (2:240/5, Some Node)", "Dialling 49-89-555123", "Connected at 33600/ARQ",
        "Address: 2:240/9",  // an outgoing session keeps the address it called
        "Password protected session", "ZSEND/32 C:\\XENIA\\OUT\\00F40005.PKT (2048), 1 min.",
        "Sent-Z 2048 bytes", "HSEND D:\\FILES > README.ZIP (5000), 2 min.", "Sent-H",
        "ZRECV/32 0000ABCD.MO0 (1000), 1 min.", "Rcvd-Z", "ZRECV/32 NODELIST.Z42 (70000), 9 min.", "Rcvd-Z",
        "Connection for 03:12 min"});
  SessionRecord want = blankRecord();
  want.address = ftn::FtnAddress{2, 240, 5, 0, ftn::FORM_3D};
  want.mailSent = 1;
  want.mailBytesSent = 2048;
  want.filesSent = 1;
  want.fileBytesSent = 5000;
  want.mailReceived = 1;
  want.mailBytesReceived = 1000;
  want.filesReceived = 1;
  want.fileBytesReceived = 70000;
  want.duration = "03:12";
  want.flags = SESSION_FLAG_OUTGOING | SESSION_FLAG_SECURE | SESSION_FLAG_COMPLETE;
  want.lineNumber = 1;
  want.speed = 33600;
  want.countryCode = 49;
  want.areaCode = 89;
  SessionRecord got = onlyRecord();
  EXPECT_EQ(got, want);
  // The same as the history file's 84 bytes, field by field at its offsets.
  std::string bytes(history::SESSION_RECORD_BYTES, '\0');
  for (auto [at, value] : {std::pair{0, 2},
                           {2, 240},
                           {4, 5},
                           {6, 0},
                           {8, ftn::FORM_3D},
                           {10, 1},
                           {12, 1},
                           {14, 1},
                           {16, 1},
                           {66, 0x15},
                           {68, 1},
                           {76, 49},
                           {78, 89}})
    put16(bytes, at, static_cast<uint16_t>(value));
  for (auto [at, value] : {std::pair{24, 2048u}, {28, 1000u}, {32, 5000u}, {36, 70000u}, {72, 33600u}})
    put32(bytes, at, value);
  bytes.replace(40, 5, "03:12");
  bytes.replace(48, 15, "05 Mar 14:03:22");
  std::string encoded(history::SESSION_RECORD_BYTES, 'x');
  history::encodeRecord(got, encoded.data());
  EXPECT_EQ(encoded, bytes);
  EXPECT_EQ(live().sessionState, monitor::SESSION_IDLE);
  EXPECT_EQ(live().dialledNumber, "49-89-555123");
}

TEST_F(SessionParserTest, IncomingSessionTakesTheLastAddressAndStartsTheClock) {
  fixture.now = 5000;
  feed({"Incoming call at 9600 bps", "Address: 2:240/9", "Address: 2:240/7.3@fidonet"}, 1);
  EXPECT_EQ(live(1).sessionStart, 5000);
  EXPECT_EQ(live(1).sessionState, monitor::SESSION_INCOMING);
  feed({"Incoming session for 00:45"}, 1);
  auto ended = fixture.endedSessions();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].lineIndex, 1u);
  SessionRecord want = blankRecord();
  want.address = ftn::FtnAddress{2, 240, 7, 3, ftn::FORM_4D};
  want.duration = "00:45";
  want.flags = SESSION_FLAG_INCOMING | SESSION_FLAG_COMPLETE;
  want.lineNumber = 2;
  want.speed = 9600;
  EXPECT_EQ(ended[0].record, want);
}

TEST_F(SessionParserTest, FailuresEndTheSessionFailedAndNeverComplete) {
  feed({"Connected at 2400", "Error during transfer", "Connection for 03:12"});
  feed({"Connected at 2400", "Mail failed 01:07 carrier lost"});
  auto ended = fixture.endedSessions();
  ASSERT_EQ(ended.size(), 2u);
  for (const auto& e : ended) {
    EXPECT_EQ(e.record.flags, SESSION_FLAG_OUTGOING | SESSION_FLAG_FAILED);
    EXPECT_EQ(e.record.speed, 2400u);
  }
  EXPECT_EQ(ended[0].record.duration, "03:12");
  EXPECT_EQ(ended[1].record.duration, "01:07");
}

TEST_F(SessionParserTest, DiscardPhrasesEndWithoutARecord) {
  for (const char* phrase :
       {"No connect", "Aborted by operator", "TE/Modem initialized", "Calling application"}) {
    feed({"Mailing (2:240/5)", "Dialling 089-555"});
    EXPECT_EQ(live().sessionState, monitor::SESSION_OUTGOING) << phrase;
    feed({phrase});
    EXPECT_EQ(live().sessionState, monitor::SESSION_IDLE) << phrase;
    EXPECT_EQ(live().session.address, (ftn::FtnAddress{0, 0, 0, 0, 0})) << phrase;
  }
  EXPECT_TRUE(fixture.endedSessions().empty());
}

TEST_F(SessionParserTest, SessionBeginsFromIdleOnlyAndResetsTheTransfers) {
  feed({"Connected at 2400", "ZSEND/32 C:\\OUT\\A.PKT (10), 1 min.", "Mailing (2:240/9)"});
  EXPECT_EQ(live().session.address, (ftn::FtnAddress{0, 0, 0, 0, 0}));  // Mailing is not tested in a session
  EXPECT_EQ(live().sendKind, monitor::TRANSFER_MAIL);
  feed({"No connect"});
  monitor::handlePipeLine(statusLine("Mailing (2:240/9)", "06 Mar 01:02:03"), 0);
  EXPECT_EQ(live().sendKind, monitor::TRANSFER_NONE);
  EXPECT_EQ(live().sendSize, 0u);
  EXPECT_EQ(live().sessionStart, 0);
  EXPECT_EQ(live().session.timeStamp, "06 Mar 01:02:03");
  EXPECT_EQ(live().session.duration, "00:00");
  EXPECT_EQ(live().session.flags, SESSION_FLAG_OUTGOING);
}

TEST_F(SessionParserTest, AnAddressThatDoesNotParseLeavesRoomForTheAddressLine) {
  feed({"Mailing (somewhere else)", "Address: 2:240/9 Sysop", "Connection for 00:10"});
  EXPECT_EQ(onlyRecord().address, (ftn::FtnAddress{2, 240, 9, 0, ftn::FORM_3D}));
}

TEST_F(SessionParserTest, PhrasesIgnoreCaseAndNeedTheirWholeLength) {
  feed({"incoming CALL AT 14400"});
  EXPECT_EQ(live().session.speed, 14400u);
  feed({"Connection f"});  // too short for its phrase
  EXPECT_EQ(live().sessionState, monitor::SESSION_INCOMING);
  feed({"CONNECTION FOR"});  // no duration word: the session still ends
  EXPECT_EQ(onlyRecord().duration, "00:00");
}

TEST_F(SessionParserTest, HistoryOffLeavesEveryLineIdle) {
  config::settings.historyOn = false;
  feed({"Incoming call at 9600", "Incoming session for 00:45"});
  EXPECT_EQ(live().sessionState, monitor::SESSION_IDLE);
  EXPECT_TRUE(fixture.endedSessions().empty());
}

TEST_F(SessionParserTest, LinesShorterThanTheTextOffsetHaveNoStatusText) {
  for (const char* line : {"", "\n", "~", "> 05 Mar", "> 05 Mar 14:03:22 XEN  "}) {
    monitor::handlePipeLine(line, 0);
    EXPECT_EQ(history::statusText(line), "");
  }
  EXPECT_EQ(live().sessionState, monitor::SESSION_IDLE);
  // Only the first 200 characters of the text count.
  EXPECT_EQ(history::statusText(statusLine(std::string(300, 'x'))).size(), history::STATUS_TEXT_MAX);
}

TEST_F(SessionParserTest, TransferLinesNeedCommaMinutesAndParenthesis) {
  feed({"Connected at 2400"});
  feed({"ZSEND/32 C:\\OUT\\A.PKT (10) 1 min.",                 // no comma
        "ZSEND/32 C:\\OUT\\A.PKT (10), 1 minute",              // no "min."
        "ZSEND/32 C:\\OUT\\A.PKT (10), 1 min. and more text",  // "min." not at the end
        "ZSEND/32 C:\\OUT\\A.PKT 10, 1 min."});                // no "("
  EXPECT_EQ(live().sendKind, monitor::TRANSFER_NONE);
  feed({"Sent-Z"});
  EXPECT_EQ(live().session.mailSent + live().session.filesSent, 0);
}

struct TransferCase {
  const char* line;
  uint16_t kind;
  uint32_t size;
  const char* name;
};

TEST_F(SessionParserTest, TransferStartTakesKindSizeAndName) {
  const TransferCase cases[] = {
      {"ZSEND/32 C:\\OUT\\00F40005.PKT (2048), 1 min.", monitor::TRANSFER_MAIL, 2048, "00F40005.PKT"},
      {"HSEND C:\\OUT\\0000ABCD.pkt (5), 1 min.", monitor::TRANSFER_MAIL, 5, "0000ABCD.pkt"},
      {"HSEND C:\\OUT\\0000ABCD.sa9 (5), 1 min.", monitor::TRANSFER_MAIL, 5, "0000ABCD.sa9"},
      {"HSEND C:\\OUT\\0000ABCD.ZIP (5), 1 min.", monitor::TRANSFER_FILE, 5, "0000ABCD.ZIP"},
      {"HSEND D:\\FILES > A VERY LONG FILE NAME.TXT (7), 1 min.", monitor::TRANSFER_FILE, 7, "A VERY LONG "},
      {"HSEND C:\\OUT\\X.PKT (), 1 min.", monitor::TRANSFER_MAIL, 0, "X.PKT"},
      {"HSEND C:\\OUT\\X.PKT (99999999999), 1 min.", monitor::TRANSFER_MAIL, 0xFFFFFFFFu, "X.PKT"},
      {"HSEND (12), 1 min.", monitor::TRANSFER_FILE, 12, "OLD"},        // no separator: the old name stays
      {"HSEND (12) C:\\X, 1 min.", monitor::TRANSFER_FILE, 12, "OLD"},  // the name would start after "("
  };
  feed({"Connected at 2400"});
  for (const auto& c : cases) {
    {
      std::lock_guard lock(monitor::lines[0].liveLock.mutex);
      monitor::lines[0].live.sendName = "OLD";
    }
    feed({c.line});
    EXPECT_EQ(live().sendKind, c.kind) << c.line;
    EXPECT_EQ(live().sendSize, c.size) << c.line;
    EXPECT_EQ(live().sendName, c.name) << c.line;
  }
}

TEST_F(SessionParserTest, ReceiveNamesAndWholeNameReplacement) {
  feed({"Incoming call at 2400", "ZRECV/32 LONGFILENAME.ZIP (100), 1 min."});
  EXPECT_EQ(live().receiveName, "LONGFILENAME");
  feed({"HRECV A.TU1 (50), 1 min."});
  EXPECT_EQ(live().receiveName, "A.TU1");
  EXPECT_EQ(live().receiveKind, monitor::TRANSFER_MAIL);
  feed({"Rcvd-H"});
  EXPECT_EQ(live().receiveName, "");
  EXPECT_EQ(live().receiveKind, monitor::TRANSFER_NONE);
  EXPECT_EQ(live().session.mailReceived, 1);
  EXPECT_EQ(live().session.mailBytesReceived, 50u);
  feed({"Rcvd-H"});  // nothing in transfer: nothing counted
  EXPECT_EQ(live().session.mailReceived, 1);
}

TEST_F(SessionParserTest, ByteTotalsStopAtTheirLargestValue) {
  feed({"Connected at 2400"});
  for (int i = 0; i < 3; ++i) feed({"HSEND C:\\OUT\\A.ZIP (4000000000), 1 min.", "Sent-H"});
  EXPECT_EQ(live().session.fileBytesSent, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(live().session.filesSent, 3);
}

TEST(SplitDialledNumber, CountryAndAreaCodes) {
  struct Case {
    const char* text;
    uint16_t country, area;
  } cases[] = {
      {"49-89-555", 49, 89}, {"089-555", 0, 89},         {"0043-1-2345", 43, 1},
      {"1-2-3-4", 1, 2},     {"555123", 7, 8},  // no "-": both stay
      {"-", 0, 0},           {"99999999-1-2", 65535, 1},
  };
  for (const auto& c : cases) {
    uint16_t country = 7, area = 8;
    monitor::splitDialledNumber(c.text, country, area);
    EXPECT_EQ(country, c.country) << c.text;
    EXPECT_EQ(area, c.area) << c.text;
  }
}
