// The one-line input field: edits a text in place on one screen row, scrolling
// sideways when the text is wider than the field, until a key ends it.
#pragma once

#include <cstdint>
#include <string>

namespace talmir::ui {

struct Window;

// editLine flags.
constexpr uint32_t FIELD_PICK_ADDRESS = 0x01;  // F10 offers the FastSelect addresses
constexpr uint32_t FIELD_SHOW = 0x02;          // start with the buffer's text, else empty
constexpr uint32_t FIELD_READ_ONLY = 0x04;     // characters, Delete and Backspace ignored
constexpr uint32_t FIELD_UP_DOWN = 0x08;       // Up and Down end the input
constexpr uint32_t FIELD_FKEYS = 0x10;         // F1 and F2 end the input
constexpr uint32_t FIELD_NO_CURSOR = 0x20;     // the cursor stays hidden
constexpr uint32_t FIELD_PASSWORD = 0x40;      // every character echoed as "*"
// The buffer is UTF-8 (a name on disk): any printable character is typed,
// maxLen counts bytes. Without it the buffer is code page 437.
constexpr uint32_t FIELD_UTF8 = 0x80;
constexpr uint32_t FIELD_VIEWER = 0x100;       // a line of a viewer or editor: the viewers' idle close

// End codes: the key that ended the input.
constexpr int END_CANCEL = 0x00;  // Escape, or the idle time-out
constexpr int END_ENTER = 0x01;
constexpr int END_UP = 0x02;
constexpr int END_DOWN = 0x04;
constexpr int END_CTRL_Y = 0x08;
constexpr int END_F2 = 0x10;
constexpr int END_F1 = 0x20;
constexpr int END_PGUP = 0x40;
constexpr int END_PGDN = 0x80;

// True for the characters a field accepts: printable ASCII and the code page
// 437 umlauts Ä Ö Ü ä ö ü.
bool fieldAcceptsChar(uint8_t ch);

// Edits `buffer` in a field of `width` cells at (column, row) in `attr`; the
// text may grow to maxLen characters (a longer buffer is cut). The buffer
// holds the edited text whatever the end code; the caller decides what a
// cancel means.
int editLine(int column, int row, std::string& buffer, int maxLen, int width, uint8_t attr, uint32_t flags);

// editLine at (left + dx, top + dy) of the window.
int editLineInWindow(const Window& window, int dx, int dy, std::string& buffer, int maxLen, int width,
                     uint8_t attr, uint32_t flags);

}  // namespace talmir::ui
