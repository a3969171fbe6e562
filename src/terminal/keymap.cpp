#include "terminal/keymap.h"

#include <curses.h>

#include <string_view>
#include <utility>

#include "charset/cp437.h"

namespace talmir::platform {
namespace {

struct KeyCodeEntry {
  int cursesKey;
  Key key;
};

const KeyCodeEntry kKeyCodes[] = {
    {KEY_UP, extendedKey(SCAN_UP)},
    {KEY_DOWN, extendedKey(SCAN_DOWN)},
    {KEY_LEFT, extendedKey(SCAN_LEFT)},
    {KEY_RIGHT, extendedKey(SCAN_RIGHT)},
    {KEY_PPAGE, extendedKey(SCAN_PGUP)},
    {KEY_NPAGE, extendedKey(SCAN_PGDN)},
    {KEY_HOME, extendedKey(SCAN_HOME)},
    {KEY_END, extendedKey(SCAN_END)},
    {KEY_IC, extendedKey(SCAN_INSERT)},
    {KEY_DC, extendedKey(SCAN_DELETE)},
    // The keypad in application mode, and the vt220 names of Home and End.
    {KEY_A1, extendedKey(SCAN_HOME)},
    {KEY_A3, extendedKey(SCAN_PGUP)},
    {KEY_C1, extendedKey(SCAN_END)},
    {KEY_C3, extendedKey(SCAN_PGDN)},
    {KEY_FIND, extendedKey(SCAN_HOME)},
    {KEY_SELECT, extendedKey(SCAN_END)},
    {KEY_BTAB, extendedKey(0x0F)},
    {KEY_BACKSPACE, charKey(CH_BACKSPACE)},
    {KEY_ENTER, charKey(CH_ENTER)},
};

// Alt and a digit row key: PC scan codes 78-83.
constexpr std::pair<char, uint8_t> kAltDigits[] = {
    {'1', 0x78}, {'2', 0x79}, {'3', 0x7A}, {'4', 0x7B}, {'5', 0x7C}, {'6', 0x7D},
    {'7', 0x7E}, {'8', 0x7F}, {'9', 0x80}, {'0', 0x81}, {'-', 0x82}, {'=', 0x83},
};

uint16_t pressBit(MouseButtons& buttons, uint64_t bstate) {
  uint16_t state = 0;
  if (bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED)) {
    state |= MOUSE_LEFT;
    buttons.left = (bstate & BUTTON1_PRESSED) != 0;
  }
  if (bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED)) {
    state |= MOUSE_RIGHT;
    buttons.right = (bstate & BUTTON3_PRESSED) != 0;
  }
  if (bstate & (BUTTON2_PRESSED | BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED)) {
    state |= MOUSE_MIDDLE;
    buttons.middle = (bstate & BUTTON2_PRESSED) != 0;
  }
  // The wheel: buttons 4 and 5, pressed and never released.
  if (bstate & BUTTON4_PRESSED) state |= MOUSE_WHEEL_UP;
  if (bstate & BUTTON5_PRESSED) state |= MOUSE_WHEEL_DOWN;
  return state;
}

// The marks a terminal in bracketed paste mode puts around pasted text.
constexpr std::string_view PASTE_BEGIN = "\033[200~";
constexpr std::string_view PASTE_END = "\033[201~";

bool charsAt(std::span<const TerminalInput> burst, size_t i, std::string_view text) {
  if (burst.size() - i < text.size()) return false;
  for (size_t k = 0; k < text.size(); ++k)
    if (burst[i + k].kind != TerminalInput::INPUT_CHAR || burst[i + k].value != static_cast<unsigned char>(text[k]))
      return false;
  return true;
}

}  // namespace

uint8_t altLetterScan(char letter) {
  // PC scan codes of the letter keys, A to Z.
  static constexpr uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (letter >= 'a' && letter <= 'z') return kScan[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScan[letter - 'A'];
  return 0;
}

std::optional<Key> mapKeyCode(int cursesKey) {
  if (cursesKey >= KEY_F(1) && cursesKey <= KEY_F(10))
    return extendedKey(static_cast<uint8_t>(SCAN_F1 + (cursesKey - KEY_F(1))));
  if (cursesKey == KEY_F(11)) return extendedKey(SCAN_F11);
  if (cursesKey == KEY_F(12)) return extendedKey(SCAN_F12);
  for (const auto& entry : kKeyCodes)
    if (entry.cursesKey == cursesKey) return entry.key;
  return std::nullopt;
}

std::optional<Key> mapCharacter(char32_t ch) {
  if (ch == 0x0A || ch == 0x0D) return charKey(CH_ENTER);
  if (ch == 0x7F) return charKey(CH_BACKSPACE);
  if (ch == 0) return extendedKey(0x03);  // Ctrl-@ as the PC reports it
  if (ch < 0x20) return charKey(static_cast<uint8_t>(ch));
  if (ch >= 0x80 && ch < 0xA0) return std::nullopt;  // C1 controls
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  return charKey(ch);
}

uint8_t keyByte(Key k) {
  if (isExtended(k)) return 0;
  if (k.ch < 0x80) return static_cast<uint8_t>(k.ch);
  auto byte = charset::unicodeToCp437(k.ch);
  return byte && *byte >= 0x80 ? *byte : 0;
}

Key cp437Key(uint8_t byte) { return charKey(byte < 0x80 ? byte : charset::cp437ToUnicode(byte)); }

std::optional<Key> mapAltCharacter(char32_t ch) {
  if (ch < 0x80) {
    if (uint8_t scan = altLetterScan(static_cast<char>(ch))) return extendedKey(scan);
    for (const auto& [digit, scan] : kAltDigits)
      if (static_cast<char32_t>(digit) == ch) return extendedKey(scan);
  }
  return std::nullopt;
}

std::optional<MouseEvent> mapMouse(MouseButtons& buttons, uint64_t bstate, int row, int col) {
  if (bstate & BUTTON1_RELEASED) buttons.left = false;
  if (bstate & BUTTON3_RELEASED) buttons.right = false;
  if (bstate & BUTTON2_RELEASED) buttons.middle = false;
  uint16_t state = 0;
  if (bstate & REPORT_MOUSE_POSITION) {
    // A drag may repeat the held button's press bit; it is movement all the same.
    buttons.left = buttons.left || (bstate & BUTTON1_PRESSED);
    buttons.right = buttons.right || (bstate & BUTTON3_PRESSED);
    buttons.middle = buttons.middle || (bstate & BUTTON2_PRESSED);
    if (buttons.left) state |= MOUSE_LEFT_MOVE;
    if (buttons.right) state |= MOUSE_RIGHT_MOVE;
    if (buttons.middle) state |= MOUSE_MIDDLE_MOVE;
    if (state == 0) state = MOUSE_MOVE;
  } else {
    state = pressBit(buttons, bstate);
  }
  if (state == 0 || row < 0 || col < 0) return std::nullopt;
  return MouseEvent{state, static_cast<uint16_t>(row), static_cast<uint16_t>(col)};
}

void decodeInput(MouseButtons& buttons, std::span<const TerminalInput> burst, DecodedInput& out) {
  bool pasting = false;
  for (size_t i = 0; i < burst.size(); ++i) {
    const TerminalInput& in = burst[i];
    if (charsAt(burst, i, PASTE_BEGIN) || charsAt(burst, i, PASTE_END)) {
      pasting = charsAt(burst, i, PASTE_BEGIN);
      out.keys.push_back(extendedKey(pasting ? SCAN_PASTE_BEGIN : SCAN_PASTE_END));
      i += PASTE_BEGIN.size() - 1;
      continue;
    }
    // A pasted line end of CR LF is one Enter.
    if (pasting && in.kind == TerminalInput::INPUT_CHAR && in.value == 0x0A && i > 0 &&
        burst[i - 1].kind == TerminalInput::INPUT_CHAR && burst[i - 1].value == 0x0D)
      continue;
    if (in.kind == TerminalInput::INPUT_MOUSE) {
      if (auto event = mapMouse(buttons, in.mouseButtons, in.row, in.col)) out.mouse.push_back(*event);
      continue;
    }
    if (in.kind == TerminalInput::INPUT_KEY) {
      if (auto key = mapKeyCode(in.value)) out.keys.push_back(*key);
      continue;
    }
    if (in.value == CH_ESCAPE && i + 1 < burst.size() && burst[i + 1].kind == TerminalInput::INPUT_CHAR) {
      if (auto alt = mapAltCharacter(static_cast<char32_t>(burst[i + 1].value))) {
        out.keys.push_back(*alt);
        ++i;
        continue;
      }
    }
    if (auto key = mapCharacter(static_cast<char32_t>(in.value))) out.keys.push_back(*key);
  }
}

}  // namespace talmir::platform
