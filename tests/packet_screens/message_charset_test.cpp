// Packets in the character sets mail is written in, on the headless screen:
// the list and the viewer show the characters the message's kludge (or the
// configured default) says, bad bytes as '?', and the viewer's own keys for
// reading real mail: kludges on demand, Home/End and search.
#include <gtest/gtest.h>

#include "charset/codepages.h"
#include "config/settings.h"
#include "packet_screens/message_list.h"
#include "packet_screens/message_viewer.h"
#include "packets/packet_index.h"
#include "packet_screens/packet_viewer.h"
#include "support/packet_bytes.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"

using namespace talmir;
using namespace talmir::testing;
using namespace talmir::testing::keys;
using charset::Charset;
namespace headless = platform::headless;

namespace {

// UTF-8 text in an 8-bit set, through the decoder's own table backwards.
std::string in(Charset set, const std::string& utf8) {
  std::string out;
  for (char32_t c : charset::decodeText(utf8, Charset::UTF8)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    int byte = 0x80;
    while (byte < 0x100 && charset::byteToUnicode(set, static_cast<uint8_t>(byte)) != c) ++byte;
    EXPECT_LT(byte, 0x100) << "no byte for U+" << std::hex << static_cast<uint32_t>(c);
    out += static_cast<char>(byte);
  }
  return out;
}

const int LIST_ROW = 12;  // the list's first entry
const int TEXT_ROW = 8;   // the viewer's first text row
const int LAST_TEXT_ROW = 22;
const int STATUS_ROW = 24;

struct MessageCharsetTest : HeadlessUi {
  TempDir tmp;
  std::string path = tmp / "01c20010.cut";

  void TearDown() override {
    config::settings.messageCharset = Charset::CP437;
    HeadlessUi::TearDown();
  }
  std::string listRow(int i) { return headless::screenText(LIST_ROW + i, 3, 74); }
};

std::vector<TestMessage> mixedMessages() {
  std::vector<TestMessage> m(5);
  m[0].from = in(Charset::CP866, "Иван Петров");
  m[0].to = "All";
  m[0].subject = in(Charset::CP866, "Тема письма");
  m[0].text = "AREA:RU.FIDO\r\x01MSGID: 2:5020/1 1\r\x01" "CHRS: CP866 2\r" +
              in(Charset::CP866, "Привет всем") + "\rSEEN-BY: 5020/1\r\x01PATH: 5020/1\r";
  m[1].from = in(Charset::LATIN1, "Jürgen");
  m[1].subject = in(Charset::LATIN1, "Grüße aus Köln");
  m[1].text = "\x01" "CHRS: LATIN-1 2\r" + in(Charset::LATIN1, "Schöne Grüße") + "\r";
  m[2].from = "Zoë";
  m[2].subject = "Grüße, Тема, 日本";
  m[2].text = "\x01" "CHRS: UTF-8 4\rGrüße\r";
  m[3].subject = "Gr\xC3(e \xE2\x82";
  m[3].text = "\x01" "CHRS: UTF-8 4\rbad \xE2\x82 end \xFF\r";
  m[4].subject = in(Charset::CP866, "Тема");
  m[4].text = in(Charset::CP866, "Без кладжа") + "\r";
  return m;
}

}  // namespace

TEST_F(MessageCharsetTest, ListShowsEachMessageInItsOwnSet) {
  writeFile(path, packetBytes(mixedMessages()));
  auto running = startUi([&] { return packets::viewPacket(path); });
  EXPECT_TRUE(shownOnScreen(" AREA "));
  // Echomail in the packet: the area's column first, as wide as the longest.
  EXPECT_EQ(listRow(0), "000 RU.FIDO Иван Петров          All                  Тема письма         ");
  EXPECT_EQ(listRow(1), "001         Jürgen               Ann Point            Grüße aus Köln      ");
  EXPECT_EQ(listRow(2), "002         Zoë                  Ann Point            Grüße, Тема, 日本   ");
  // No kludge: the configured default, CP437.
  EXPECT_EQ(listRow(4), "004         Joe Sysop            Ann Point            ÆÑ¼á                ");
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(MessageCharsetTest, WithoutAKludgeTheConfiguredSetIsUsed) {
  config::settings.messageCharset = Charset::CP866;
  writeFile(path, packetBytes(mixedMessages()));
  auto running = startUi([&] { return packets::viewPacket(path); });
  EXPECT_EQ(listRow(4), "004         Joe Sysop            Ann Point            Тема                ");
  EXPECT_EQ(listRow(1), "001         Jürgen               Ann Point            Grüße aus Köln      ");
  press({Down, Down, Down, Down, Enter});
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 10), "Без кладжа");
  EXPECT_EQ(headless::screenText(4, 57, 5), "CP866");
  press({Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(MessageCharsetTest, ViewerShowsTheHeaderAndTextInTheMessagesSet) {
  writeFile(path, packetBytes(mixedMessages()));
  auto running = startUi([&] { return packets::viewPacket(path); });
  press({Enter});
  EXPECT_EQ(headless::screenText(2, 2, 13), "AREA: RU.FIDO");
  EXPECT_EQ(headless::screenText(3, 2, 17), "FROM: Иван Петров");
  EXPECT_EQ(headless::screenText(5, 2, 17), "SUBJ: Тема письма");
  EXPECT_EQ(headless::screenText(4, 57, 5), "CP866");
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 12), "Привет всем ");

  press({Esc, Down, Down, Enter});  // UTF-8 with a wide character in the subject
  EXPECT_EQ(headless::screenText(5, 2, 22), "SUBJ: Grüße, Тема, 日本");
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 5), "Grüße");
  press({Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(MessageCharsetTest, KludgeLinesAreHiddenUntilK) {
  std::vector<TestMessage> messages(1);
  messages[0].text = "AREA:LINUX.GER\r\x01MSGID: 2:240/1 1\r\x01" "CHRS: LATIN-1 2\r" +
                     in(Charset::LATIN1, "Schöne Grüße") + "\rSEEN-BY: 240/1\r\x01PATH: 240/1\r";
  writeFile(path, packetBytes(messages));
  auto running = startUi([&] { return packets::viewPacket(path); });
  press({Enter});
  EXPECT_EQ(headless::screenText(2, 2, 20), "AREA: LINUX.GER     ");
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 13), "Schöne Grüße ");
  EXPECT_EQ(headless::screenText(TEXT_ROW + 1, 1, 10), std::string(10, ' '));
  EXPECT_NE(headless::screenLine(STATUS_ROW).find("K=kludges"), std::string::npos);

  press({charKey('k')});
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 14), "AREA:LINUX.GER");
  EXPECT_EQ(headless::screenText(TEXT_ROW + 1, 1, 20), "@MSGID: 2:240/1 1   ");
  EXPECT_EQ(headless::screenText(TEXT_ROW + 2, 1, 16), "@CHRS: LATIN-1 2");
  EXPECT_EQ(headless::screenText(TEXT_ROW + 3, 1, 12), "Schöne Grüße");
  EXPECT_EQ(headless::screenText(TEXT_ROW + 4, 1, 14), "SEEN-BY: 240/1");
  EXPECT_EQ(headless::screenText(TEXT_ROW + 5, 1, 12), "@PATH: 240/1");
  EXPECT_EQ(attrAt(TEXT_ROW, 1), 0x78);  // kludges stand back
  EXPECT_EQ(attrAt(TEXT_ROW + 3, 1), 0x71);
  press({charKey('K')});
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 12), "Schöne Grüße");
  press({Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

// Bytes that are no character in UTF-8 are a '?' each; the screen stays whole.
TEST_F(MessageCharsetTest, BrokenUtf8ShowsQuestionMarks) {
  writeFile(path, packetBytes(mixedMessages()));
  auto running = startUi([&] { return packets::viewPacket(path); });
  EXPECT_EQ(listRow(3), "003         Joe Sysop            Ann Point            Gr?(e ??            ");
  press({Down, Down, Down, Enter});
  EXPECT_EQ(headless::screenText(5, 2, 14), "SUBJ: Gr?(e ??");
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 14), "bad ?? end ?  ");
  EXPECT_EQ(headless::screenText(TEXT_ROW - 1, 0, 1), "┌");
  EXPECT_EQ(headless::screenText(TEXT_ROW, 79, 1), "│");
  press({Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(MessageCharsetTest, HomeEndAndSearchWithNext) {
  std::vector<TestMessage> messages(1);
  messages[0].text.clear();
  for (int i = 0; i < 60; ++i) {
    messages[0].text += "Line " + std::to_string(i);
    if (i == 30) messages[0].text += " with the needle";
    if (i == 45) messages[0].text += " and a NEEDLE again";
    messages[0].text += "\r";
  }
  writeFile(path, packetBytes(messages));
  auto running = startUi([&] { return packets::viewPacket(path); });
  press({Enter});
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 7), "Line 0 ");
  press({extendedKey(platform::SCAN_END)});
  EXPECT_EQ(headless::screenText(LAST_TEXT_ROW, 1, 8), "Line 59 ");
  press({extendedKey(platform::SCAN_HOME)});
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 7), "Line 0 ");

  press({charKey('/')});
  EXPECT_EQ(headless::screenText(STATUS_ROW, 0, 8), "Search: ");
  typeText("needle");
  press({Enter});
  // The row found stands two rows below the top; the match is marked.
  EXPECT_EQ(headless::screenText(TEXT_ROW + 2, 1, 24), "Line 30 with the needle ");
  EXPECT_EQ(attrAt(TEXT_ROW + 2, 1 + 17), 0x4F);
  EXPECT_EQ(attrAt(TEXT_ROW + 2, 1 + 16), 0x71);
  press({charKey('n')});
  EXPECT_EQ(headless::screenText(TEXT_ROW + 2, 1, 27), "Line 45 and a NEEDLE again ");
  EXPECT_EQ(attrAt(TEXT_ROW + 2, 1 + 14), 0x4F);
  press({charKey('n')});  // round to the first again
  EXPECT_EQ(headless::screenText(TEXT_ROW + 2, 1, 24), "Line 30 with the needle ");

  press({charKey('/')});
  typeText("haystack");
  press({Enter});
  EXPECT_EQ(headless::screenText(STATUS_ROW, 0, 20), "Not found: haystack ");
  press({Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

// Deleting keeps every other message's bytes as they were, whatever set
// they are in.
TEST_F(MessageCharsetTest, DeletingKeepsTheOtherMessagesByteForByte) {
  std::vector<TestMessage> messages = mixedMessages();
  writeFile(path, packetBytes(messages));
  auto running = startUi([&] { return packets::viewPacket(path); });
  press({Down, Space, Down, Down, Space, Esc});
  EXPECT_EQ(finish(running, {Enter}), packets::PACKET_CHANGED);
  EXPECT_EQ(readFile(path), packetBytes({messages[0], messages[2], messages[4]}));
}


// Packets the real crashmail wrote: it keeps the message's own CHRS kludge
// and adds kludges of its own, all hidden in the viewer.
TEST_F(MessageCharsetTest, CrashmailPacketsInCp866AndUtf8) {
  std::vector<TestMessage> messages(2);
  messages[0].from = in(Charset::CP866, "Иван Петров");
  messages[0].to = "Ann";
  messages[0].subject = in(Charset::CP866, "Тема письма");
  messages[0].text = "\x01" "CHRS: CP866 2\r" + in(Charset::CP866, "Привет") + "\r";
  messages[1].from = "Jörg";
  messages[1].to = "Ann";
  messages[1].subject = "Grüße";
  messages[1].text = "\x01" "CHRS: UTF-8 4\rGrüße aus Köln\r";
  writeCrashmailPrefs(tmp.path);
  crashmailExportMessages(tmp.path, messages);
  const std::string packet = tmp / "out/01c20010.out";
  ASSERT_TRUE(fileExists(packet)) << readFile(tmp / "crashmail.log");
  auto running = startUi([&] { return packets::viewPacket(packet); });
  EXPECT_EQ(listRow(0), "000 Иван Петров          Ann                  Тема письма                 ");
  EXPECT_EQ(listRow(1), "001 Jörg                 Ann                  Grüße                       ");
  press({Enter});
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 7), "Привет ");
  press({Esc, Down, Enter});
  EXPECT_EQ(headless::screenText(TEXT_ROW, 1, 15), "Grüße aus Köln ");
  press({Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
}

// Control bytes among printable ones, wherever they fall in the list's
// eight-byte steps, are a '?' each; the rest is copied as it is.
TEST(MessageListRow, ControlBytesShowAsQuestionMarks) {
  std::vector<TestMessage> messages(2);
  messages[0].subject = "tab\there bell\x07 and DEL\x7F long enough";
  messages[1].subject = "plain ASCII subject, 30 chars";
  const std::string bytes = packetBytes(messages);
  packets::PacketIndex index;
  ASSERT_EQ(packets::indexPacket(packets::memorySource(bytes), index), packets::INDEX_OK);
  const packets::ListColumns columns = packets::listColumns(index, 74);
  EXPECT_EQ(packets::messageRowText(0, index, index.messages[0], columns, Charset::CP437),
            "000 Joe Sysop            Ann Point            tab?here bell? and DEL? long");
  EXPECT_EQ(packets::messageRowText(1, index, index.messages[1], columns, Charset::CP437),
            "001 Joe Sysop            Ann Point            plain ASCII subject, 30 char");
}
