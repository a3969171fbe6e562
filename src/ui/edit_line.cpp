#include "ui/edit_line.h"

#include <algorithm>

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

// The field shows the text from pos - off on; off is the cursor's cell.
struct Field {
  int column = 0;
  int row = 0;
  int width = 1;
  uint8_t attr = 0;
  uint32_t flags = 0;
  size_t maxLen = 0;
  std::string text;
  size_t pos = 0;
  int off = 0;
};

bool has(const Field& f, uint32_t flag) { return (f.flags & flag) != 0; }

void drawField(const Field& f) {
  std::string shown(f.width, ' ');
  size_t start = f.pos - f.off;
  for (int i = 0; i < f.width && start + i < f.text.size(); ++i)
    shown[i] = has(f, FIELD_PASSWORD) ? '*' : f.text[start + i];
  platform::writeCharStrAtt(f.row, f.column, shown, f.attr);
}

void moveLeft(Field& f) {
  if (f.pos == 0) return;
  --f.pos;
  if (f.off > 0) --f.off;
}

void moveRight(Field& f) {
  if (f.pos >= f.text.size()) return;
  ++f.pos;
  if (f.off < f.width - 1) ++f.off;
}

void insertChar(Field& f, uint8_t ch) {
  if (has(f, FIELD_READ_ONLY) || !fieldAcceptsChar(ch) || f.text.size() >= f.maxLen) return;
  f.text.insert(f.pos, 1, static_cast<char>(ch));
  ++f.pos;
  if (f.off < f.width - 1) ++f.off;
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

// The chosen address and a blank replace the text; the cursor goes behind it.
void offerAddresses(Field& f) {
  if (pickAddress() != 0) {
    f.text = fastSelectAddress(selectorShared.lastChoice) + " ";
    if (f.text.size() > f.maxLen) f.text.resize(f.maxLen);
    f.pos = f.text.size();
    f.off = std::min(static_cast<int>(f.pos), f.width - 1);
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

int handleChar(Field& f, uint8_t ch) {
  switch (ch) {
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
      insertChar(f, ch);
      break;
  }
  return -1;
}

int handleKey(Field& f, platform::Key key) {
  int end = platform::isExtended(key) ? handleExtended(f, key.scan) : handleChar(f, key.ch);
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
  if (flags & FIELD_SHOW) f.text = buffer.substr(0, f.maxLen);
  if (!(flags & FIELD_NO_CURSOR)) setCursorVisible(true);
  drawField(f);

  uint32_t idleSince = idleNowMs();
  const uint32_t screenSize = platform::resizeCount();
  int end = -1;
  while (end < 0) {
    drainPosted();  // the screen under the field stays current
    platform::setCursorPos(f.row, f.column + f.off);
    if (platform::resizeCount() != screenSize) {
      end = END_CANCEL;  // the screen is laid out anew: as by Escape
    } else if (auto key = platform::readKeyWithin(POLL_MS)) {
      idleSince = idleNowMs();
      end = handleKey(f, *key);
    } else if (idleNowMs() - idleSince > IDLE_TIMEOUT_MS) {
      end = END_CANCEL;
    }
  }
  if (!(flags & FIELD_READ_ONLY)) buffer = f.text;
  setCursorVisible(false);
  return end;
}

int editLineInWindow(const Window& window, int dx, int dy, std::string& buffer, int maxLen, int width,
                     uint8_t attr, uint32_t flags) {
  return editLine(window.left + dx, window.top + dy, buffer, maxLen, width, attr, flags);
}

}  // namespace talmir::ui
