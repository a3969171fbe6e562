// Terminal input to the original key and mouse codes: the bytes real
// terminals send, run through ncurses with their terminal descriptions.
#include "terminal/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console.h"

// ncurses' mouse mask bits, as the terminal thread receives them.
#include <curses.h>

namespace talmir::platform {
namespace {

constexpr Key ext(uint8_t scan) { return extendedKey(scan); }
constexpr Key chr(char32_t ch) { return charKey(ch); }

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

std::vector<Key> decode(const std::string& term, const std::string& bytes) {
  DecodedInput out;
  std::string error;
  EXPECT_TRUE(decodeTerminalBytes(term, bytes, out, error)) << error;
  EXPECT_TRUE(out.mouse.empty());
  return out.keys;
}

// What every terminal sends alike.
const std::vector<SequenceCase> kCommon = {
    {"letters", "aZ5 ~", {chr('a'), chr('Z'), chr('5'), chr(' '), chr('~')}},
    {"enter", "\r", {chr(0x0D)}},
    {"backspaceDel", "\x7f", {chr(0x08)}},
    {"ctrlH", "\x08", {chr(0x08)}},
    {"ctrlLetters", "\x01\x19\x1a", {chr(0x01), chr(0x19), chr(0x1A)}},
    {"tab", "\t", {chr(0x09)}},
    {"escapeAlone", "\x1b", {chr(0x1B)}},
    {"altLetters",
     "\x1b"
     "a\x1bP\x1bm\x1bz\x1bq",
     {ext(0x1E), ext(0x19), ext(0x32), ext(0x2C), ext(0x10)}},
    {"altDigit",
     "\x1b"
     "1",
     {ext(0x78)}},
    {"escapeThenSpace", "\x1b ", {chr(0x1B), chr(' ')}},
    {"umlauts",
     "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F",
     {chr(U'Ä'), chr(U'Ö'), chr(U'Ü'), chr(U'ä'), chr(U'ö'), chr(U'ü'), chr(U'ß')}},
    {"beyondCodePage437",
     "\xE2\x82\xAC\xD0\x96\xE6\x97\xA5"
     "x",
     {chr(U'€'), chr(U'Ж'), chr(U'日'), chr('x')}},
    {"shiftTab", "\x1b[Z", {ext(0x0F)}},
    {"cursorKeysInKeypadMode",
     "\x1bOA\x1bOB\x1bOD\x1bOC",
     {ext(SCAN_UP), ext(SCAN_DOWN), ext(SCAN_LEFT), ext(SCAN_RIGHT)}},
    {"editingKeys",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {ext(SCAN_INSERT), ext(SCAN_DELETE), ext(SCAN_PGUP), ext(SCAN_PGDN)}},
    {"f1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
    {"f5ToF12",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {ext(0x3F), ext(0x40), ext(0x41), ext(0x42), ext(0x43), ext(SCAN_F10), ext(SCAN_F11), ext(SCAN_F12)}},
    {"keyThenLetter", "\x1bOAx", {ext(SCAN_UP), chr('x')}},
    // The marks of a paste around its text; a CR LF in it is one Enter.
    {"bracketedPaste",
     "\x1b[200~a\r\nb\x1b[201~x",
     {ext(SCAN_PASTE_BEGIN), chr('a'), chr(0x0D), chr('b'), ext(SCAN_PASTE_END), chr('x')}},
};

class TerminalKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeys, CommonSequencesGiveTheOriginalCodes) {
  for (const SequenceCase& c : kCommon) EXPECT_EQ(decode(GetParam(), c.bytes), c.keys) << c.name;
}

TEST_P(TerminalKeys, HomeAndEndAsThisTerminalSendsThem) {
  std::string term = GetParam();
  // xterm sends the SS3 forms in keypad mode; tmux and screen the vt220 ones.
  std::string home = term == "xterm-256color" ? "\x1bOH" : "\x1b[1~";
  std::string end = term == "xterm-256color" ? "\x1bOF" : "\x1b[4~";
  EXPECT_EQ(decode(term, home + end), (std::vector<Key>{ext(SCAN_HOME), ext(SCAN_END)}));
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, TerminalKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

TEST(KeyMap, UnknownTerminalIsReported) {
  DecodedInput out;
  std::string error;
  EXPECT_FALSE(decodeTerminalBytes("no-such-terminal-xyz", "a", out, error));
  EXPECT_NE(error.find("no-such-terminal-xyz"), std::string::npos);
}

TEST(KeyMap, AltLetterScanCodesFollowThePcKeyboardRows) {
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const uint8_t firstScan[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (size_t i = 0; i < rows[r].size(); ++i) {
      EXPECT_EQ(altLetterScan(rows[r][i]), firstScan[r] + i) << rows[r][i];
      EXPECT_EQ(altLetterScan(static_cast<char>(rows[r][i] + 32)), firstScan[r] + i);
    }
  EXPECT_EQ(altLetterScan('1'), 0);
  EXPECT_FALSE(mapAltCharacter(U'ä').has_value());
}

// Mouse reports as xterm (SGR encoding) and tmux (X10 encoding) send them.
TEST(KeyMap, MouseReportsBecomeEventsWithOriginalStateBits) {
  struct Case {
    const char* term;
    std::string bytes;
    std::vector<MouseEvent> events;
  };
  auto x10 = [](int button, int col, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
           static_cast<char>(33 + row);
  };
  const Case cases[] = {
      {"xterm-256color", "\x1b[<0;11;6M\x1b[<0;11;6m", {{MOUSE_LEFT, 5, 10}}},
      {"xterm-256color", "\x1b[<2;1;1M\x1b[<2;1;1m", {{MOUSE_RIGHT, 0, 0}}},
      {"tmux-256color", x10(0, 40, 12) + x10(3, 40, 12), {{MOUSE_LEFT, 12, 40}}},
      {"tmux-256color", x10(2, 79, 24) + x10(3, 79, 24), {{MOUSE_RIGHT, 24, 79}}},
      // The wheel: buttons 4 and 5, a press each notch and no release.
      {"xterm-256color",
       "\x1b[<64;11;6M\x1b[<65;11;6M",
       {{MOUSE_WHEEL_UP, 5, 10}, {MOUSE_WHEEL_DOWN, 5, 10}}},
      {"tmux-256color",
       x10(64, 40, 12) + x10(65, 40, 12),
       {{MOUSE_WHEEL_UP, 12, 40}, {MOUSE_WHEEL_DOWN, 12, 40}}},
      // Several reports read at once keep their order.
      {"xterm-256color",
       "\x1b[<0;11;6M\x1b[<0;11;6m\x1b[<2;1;1M\x1b[<2;1;1m\x1b[<0;3;2M",
       {{MOUSE_LEFT, 5, 10}, {MOUSE_RIGHT, 0, 0}, {MOUSE_LEFT, 1, 2}}},
  };
  for (const Case& c : cases) {
    DecodedInput out;
    std::string error;
    ASSERT_TRUE(decodeTerminalBytes(c.term, c.bytes, out, error)) << error;
    EXPECT_EQ(out.mouse, c.events) << c.term;
    EXPECT_TRUE(out.keys.empty());
  }
}

// The state bits from ncurses' button masks, with the buttons held in between.
TEST(KeyMap, MouseMovementCarriesTheButtonsHeldDown) {
  constexpr uint64_t B1_RELEASED = BUTTON1_RELEASED, B1_PRESSED = BUTTON1_PRESSED,
                     B3_PRESSED = BUTTON3_PRESSED, B3_RELEASED = BUTTON3_RELEASED,
                     POSITION = REPORT_MOUSE_POSITION;
  MouseButtons held;
  EXPECT_EQ(mapMouse(held, POSITION, 1, 2), (MouseEvent{MOUSE_MOVE, 1, 2}));
  EXPECT_EQ(mapMouse(held, B1_PRESSED, 1, 2), (MouseEvent{MOUSE_LEFT, 1, 2}));
  EXPECT_EQ(mapMouse(held, POSITION, 1, 3), (MouseEvent{MOUSE_LEFT_MOVE, 1, 3}));
  EXPECT_EQ(mapMouse(held, POSITION | B1_PRESSED, 1, 4), (MouseEvent{MOUSE_LEFT_MOVE, 1, 4}));
  EXPECT_FALSE(mapMouse(held, B1_RELEASED, 1, 4).has_value());
  EXPECT_EQ(mapMouse(held, POSITION, 1, 5), (MouseEvent{MOUSE_MOVE, 1, 5}));
  EXPECT_EQ(mapMouse(held, B3_PRESSED, 2, 5), (MouseEvent{MOUSE_RIGHT, 2, 5}));
  EXPECT_EQ(mapMouse(held, POSITION, 2, 6), (MouseEvent{MOUSE_RIGHT_MOVE, 2, 6}));
  EXPECT_FALSE(mapMouse(held, B3_RELEASED, 2, 6).has_value());
  EXPECT_FALSE(mapMouse(held, 0, 2, 6).has_value());
}

}  // namespace
}  // namespace talmir::platform
