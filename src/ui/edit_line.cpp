#include "ui/edit_line.h"

#include <algorithm>
#include <optional>

#include "charset/char_width.h"
#include "charset/utf8.h"
#include "terminal/console.h"
#include "ui/idle_clock.h"
#include "ui/list_selector.h"
#include "ui/main_queue.h"
#include "ui/pick_address.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

constexpr int POLL_MS = 50;
constexpr uint8_t CH_CTRL_Y = 0x19;
constexpr uint8_t SCAN_F2 = platform::SCAN_F1 + 1;

// The text as characters: in a code page 437 field each is a byte value, in
// a UTF-8 field a code point. The field shows the text from `start` on.
struct Field {
  int column = 0;
  int row = 0;
  int width = 1;
  uint8_t attr = 0;
  uint32_t flags = 0;
  size_t maxLen = 0;
  std::u32string text;
  size_t pos = 0;
  size_t start = 0;
};

bool has(const Field& f, uint32_t flag) { return (f.flags & flag) != 0; }

int columnsOf(const Field& f, char32_t ch) {
  return has(f, FIELD_UTF8) && !has(f, FIELD_PASSWORD) ? charset::charColumns(ch) : 1;
}

// The cursor's cell within the field.
int cursorColumn(const Field& f) {
  int columns = 0;
  for (size_t i = f.start; i < f.pos; ++i) columns += columnsOf(f, f.text[i]);
  return columns;
}

// Scrolls sideways just enough to keep the cursor inside the field.
void keepCursorShown(Field& f) {
  if (f.pos < f.start) f.start = f.pos;
  while (f.start < f.pos && cursorColumn(f) > f.width - 1) ++f.start;
}

void drawField(const Field& f) {
  std::u32string_view rest = std::u32string_view(f.text).substr(std::min(f.start, f.text.size()));
  if (!has(f, FIELD_UTF8)) {
    std::string shown(f.width, ' ');
    for (int i = 0; i < f.width && static_cast<size_t>(i) < rest.size(); ++i)
      shown[i] = has(f, FIELD_PASSWORD) ? '*' : static_cast<char>(rest[i]);
    platform::writeCharStrAtt(f.row, f.column, shown, f.attr);
    return;
  }
  std::u32string stars;
  if (has(f, FIELD_PASSWORD)) rest = stars.assign(rest.size(), U'*');
  int used = platform::writeTextAtt(f.row, f.column, rest, f.attr, f.width);
  if (used < f.width) platform::writeCharStrAtt(f.row, f.column + used, std::string(f.width - used, ' '), f.attr);
}

void moveLeft(Field& f) {
  if (f.pos == 0) return;
  --f.pos;
  keepCursorShown(f);
}

void moveRight(Field& f) {
  if (f.pos >= f.text.size()) return;
  ++f.pos;
  keepCursorShown(f);
}

size_t encodedSize(const Field& f, std::u32string_view text) {
  return has(f, FIELD_UTF8) ? charset::encodeUtf8(text).size() : text.size();
}

// The character a key types into the field, or nothing.
std::optional<char32_t> typedChar(const Field& f, platform::Key key) {
  if (has(f, FIELD_UTF8)) {
    const char32_t ch = key.ch;
    bool printable = ch >= 0x20 && (ch < 0x7F || ch > 0x9F) && ch != charset::kReplacement;
    return printable ? std::optional<char32_t>(ch) : std::nullopt;
  }
  const uint8_t byte = platform::keyByte(key);
  return byte != 0 && fieldAcceptsChar(byte) ? std::optional<char32_t>(byte) : std::nullopt;
}

void insertChar(Field& f, platform::Key key) {
  if (has(f, FIELD_READ_ONLY)) return;
  std::optional<char32_t> ch = typedChar(f, key);
  if (!ch || encodedSize(f, f.text) + encodedSize(f, std::u32string(1, *ch)) > f.maxLen) return;
  f.text.insert(f.pos, 1, *ch);
  ++f.pos;
  keepCursorShown(f);
}

void deleteAtCursor(Field& f) {
  if (has(f, FIELD_READ_ONLY) || f.pos >= f.text.size()) return;
  f.text.erase(f.pos, 1);
}

void deleteBeforeCursor(Field& f) {
  if (has(f, FIELD_READ_ONLY) || f.pos == 0) return;
  f.text.erase(f.pos - 1, 1);
  moveLeft(f);
}

std::u32string fieldText(const Field& f, std::string_view bytes) {
  if (has(f, FIELD_UTF8)) return charset::decodeUtf8(bytes);
  std::u32string text;
  for (char c : bytes) text += static_cast<char32_t>(static_cast<uint8_t>(c));
  return text;
}

std::string bufferText(const Field& f) {
  if (has(f, FIELD_UTF8)) return charset::encodeUtf8(f.text);
  std::string bytes;
  for (char32_t ch : f.text) bytes += static_cast<char>(ch);
  return bytes;
}

// The chosen address and a blank replace the text; the cursor goes behind it.
void offerAddresses(Field& f) {
  if (pickAddress() != 0) {
    std::string address = fastSelectAddress(selectorShared.lastChoice) + " ";
    if (address.size() > f.maxLen) address.resize(f.maxLen);
    f.text = fieldText(f, address);
    f.pos = f.text.size();
    keepCursorShown(f);
  }
  if (!has(f, FIELD_NO_CURSOR)) setCursorVisible(true);
}

// An end code, or -1 when the input goes on.
int handleExtended(Field& f, uint8_t scan) {
  switch (scan) {
    case platform::SCAN_LEFT:
      moveLeft(f);
      break;
    case platform::SCAN_RIGHT:
      moveRight(f);
      break;
    case platform::SCAN_DELETE:
      deleteAtCursor(f);
      break;
    case platform::SCAN_F10:
      if (has(f, FIELD_PICK_ADDRESS)) offerAddresses(f);
      break;
    case platform::SCAN_UP:
      return has(f, FIELD_UP_DOWN) ? END_UP : -1;
    case platform::SCAN_DOWN:
      return has(f, FIELD_UP_DOWN) ? END_DOWN : -1;
    case platform::SCAN_F1:
      return has(f, FIELD_FKEYS) ? END_F1 : -1;
    case SCAN_F2:
      return has(f, FIELD_FKEYS) ? END_F2 : -1;
    case platform::SCAN_PGUP:
      return END_PGUP;
    case platform::SCAN_PGDN:
      return END_PGDN;
    default:
      break;
  }
  return -1;
}

int handleChar(Field& f, platform::Key key) {
  switch (key.ch) {
    case platform::CH_ENTER:
      return END_ENTER;
    case platform::CH_ESCAPE:
      return END_CANCEL;
    case CH_CTRL_Y:
      return END_CTRL_Y;
    case platform::CH_BACKSPACE:
      deleteBeforeCursor(f);
      break;
    default:
      insertChar(f, key);
      break;
  }
  return -1;
}

int handleKey(Field& f, platform::Key key) {
  // Of a pasted block only the text and its line ends count: a line end ends
  // the field as Enter does (the editor goes on in a new line), and nothing
  // pasted cancels the input or deletes.
  if (platform::lastKeyPasted() && (platform::isExtended(key) || (key.ch < 0x20 && key.ch != platform::CH_ENTER)))
    return -1;
  int end = platform::isExtended(key) ? handleExtended(f, key.scan) : handleChar(f, key);
  if (end < 0) drawField(f);
  return end;
}

}  // namespace

bool fieldAcceptsChar(uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return true;
  switch (ch) {
    case 0x8E:
    case 0x99:
    case 0x9A:
    case 0x84:
    case 0x94:
    case 0x81:
      return true;
    default:
      return false;
  }
}

int editLine(int column, int row, std::string& buffer, int maxLen, int width, uint8_t attr, uint32_t flags) {
  Field f;
  f.column = column;
  f.row = row;
  f.width = std::max(width, 1);
  f.attr = attr;
  f.flags = flags;
  f.maxLen = static_cast<size_t>(std::max(maxLen, 0));
  if (flags & FIELD_SHOW) {
    f.text = fieldText(f, buffer);
    while (encodedSize(f, f.text) > f.maxLen) f.text.pop_back();
  }
  if (!(flags & FIELD_NO_CURSOR)) setCursorVisible(true);
  drawField(f);

  uint32_t idleSince = idleNowMs();
  const uint32_t screenSize = platform::resizeCount();
  int end = -1;
  while (end < 0) {
    // The screen under the field stays current; what ran meanwhile was no idle time.
    if (keepUpInBox()) idleSince = idleNowMs();
    platform::setCursorPos(f.row, f.column + cursorColumn(f));
    if (platform::resizeCount() != screenSize) {
      end = END_CANCEL;  // the screen is laid out anew: as by Escape
    } else if (auto key = platform::readKeyWithin(POLL_MS)) {
      end = handleKey(f, *key);
      idleSince = idleNowMs();  // after the key: a list it opened is not idle time
    } else if (idleLongerThan(idleSince, has(f, FIELD_VIEWER) ? viewerIdleCloseMs() : idleCloseMs())) {
      end = END_CANCEL;
    }
  }
  if (!(flags & FIELD_READ_ONLY)) buffer = bufferText(f);
  setCursorVisible(false);
  return end;
}

int editLineInWindow(const Window& window, int dx, int dy, std::string& buffer, int maxLen, int width,
                     uint8_t attr, uint32_t flags) {
  return editLine(window.left + dx, window.top + dy, buffer, maxLen, width, attr, flags);
}

}  // namespace talmir::ui
