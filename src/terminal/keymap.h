// Terminal input in, the keyboard's and the mouse's original codes out.
// The tables are pure: the terminal thread and the tests feed them what
// ncurses reported.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"

namespace talmir::platform {

// One item ncurses reported: a character (wget_wch OK), a key code
// (KEY_CODE_YES; KEY_MOUSE carries the mouse fields).
struct TerminalInput {
  enum Kind { INPUT_CHAR, INPUT_KEY, INPUT_MOUSE } kind = INPUT_CHAR;
  int value = 0;              // the character or the KEY_* code
  uint64_t mouseButtons = 0;  // MEVENT.bstate
  int row = 0;
  int col = 0;
};

// Which buttons are down, carried from one read to the next.
struct MouseButtons {
  bool left = false;
  bool right = false;
  bool middle = false;
};

struct DecodedInput {
  std::vector<Key> keys;
  std::vector<MouseEvent> mouse;
};

// A KEY_* code as an extended (or, for Backspace and keypad Enter, character) key.
std::optional<Key> mapKeyCode(int cursesKey);
// A typed character: Enter, Backspace (DEL), control characters and every
// other character as itself; nothing for C1 controls.
std::optional<Key> mapCharacter(char32_t ch);
// Alt and a character, as the terminal sends it with an Esc before it.
std::optional<Key> mapAltCharacter(char32_t ch);
// A mouse report; releases only update `buttons`.
std::optional<MouseEvent> mapMouse(MouseButtons& buttons, uint64_t bstate, int row, int col);

// Everything read in one go; an Esc directly followed by a character is Alt
// and that character.
void decodeInput(MouseButtons& buttons, std::span<const TerminalInput> burst, DecodedInput& out);

// Runs `bytes` through ncurses with the terminal description `term` (keypad
// mode on, as on screen) and the tables above. False with a reason when the
// terminal description is missing.
bool decodeTerminalBytes(const std::string& term, std::string_view bytes, DecodedInput& out,
                         std::string& error);

}  // namespace talmir::platform
