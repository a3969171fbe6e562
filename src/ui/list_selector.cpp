#include "ui/list_selector.h"

#include <algorithm>

#include "charset/char_width.h"
#include "charset/utf8.h"
#include "ui/idle_clock.h"
#include "ui/list_internal.h"
#include "ui/main_queue.h"

namespace talmir::ui {

SelectorShared selectorShared;

namespace detail {
namespace {

using namespace platform;

constexpr int PASS_WAIT_MS = 20;

int countEntries(const ListItems& items) {
  const auto end = std::find_if(items.begin(), items.end(), [](const ListItem& i) { return i.text.empty(); });
  return static_cast<int>(std::min<ptrdiff_t>(end - items.begin(), 0xFFFF));
}

// Removes the "&" of each entry once and keeps the hot letter's place.
void takeHotLetters(ListItems& items, int count) {
  for (int i = 0; i < count; ++i) {
    ListItem& item = items[i];
    const size_t amp = item.text.find('&');
    if (amp == std::string::npos) continue;
    item.text.erase(amp, 1);
    item.hotPos = amp < item.text.size() ? static_cast<int16_t>(amp) : int16_t{-1};
  }
}

int widestText(const ListItems& items, int count, bool utf8) {
  int width = 0;
  for (int i = 0; i < count; ++i) {
    if (items[i].key == SEPARATOR_KEY) continue;
    const std::string& text = items[i].text;
    const int columns = utf8 ? charset::textColumns(charset::decodeUtf8(text)) : static_cast<int>(text.size());
    width = std::max(width, columns);
  }
  return width;
}

void setColours(Selector& s, ListColours colours) {
  std::copy(colours.begin(), colours.end(), s.colours);
  s.fill = colours[COLOUR_FILL];
  s.frame = colours[COLOUR_FRAME];
  s.bar = colours[COLOUR_BAR];
  s.hotKey = colours[COLOUR_HOTKEY];
  s.hotOnBar = static_cast<uint8_t>((s.bar & 0xF0) | (s.hotKey & 0x0F));
}

void placeWindow(Selector& s, int x, int y, int height) {
  Window& w = s.win;
  w.left = static_cast<uint16_t>(std::max(0, x));
  w.top = static_cast<uint16_t>(std::max(0, y));
  w.right = static_cast<uint16_t>(w.left + s.maxLen + 3);
  w.frameStyle = BOX_SINGLE;
  w.fillAttr = s.fill;
  w.frameAttr = s.frame;
  s.shape.scrolls = height > 0;
  s.shape.height = height > 0 ? height : s.shape.count;
  w.bottom = static_cast<uint16_t>(w.top + s.shape.height + 1);
  if (s.flags & LIST_CENTRE) centreWindow(w);
}

void startPosition(Selector& s) {
  if (s.flags & LIST_INITIAL) s.pos = initialPos(static_cast<int>(s.flags >> 24), s.shape);
  if (s.flags & LIST_START_AT_END) s.pos = end(s.shape);
}

void runPasses(Selector& s) {
  // A list started at its end handles one plain key first, so that the
  // counter and the callbacks run once before the operator acts.
  if (s.flags & LIST_START_AT_END) processKey(s, 'O', false, false);
  while (!s.done) {
    setMouseEventMask(MOUSE_MASK_ALL);
    if (s.redraw) {
      drawBar(s, true);
      drawMoreArrows(s);
      s.redraw = false;
    }
    waitForInput(PASS_WAIT_MS);
    // The screen under the list stays current; what ran meanwhile was no idle time.
    if (keepUpInBox()) s.lastActivity = idleNowMs();
    // Idle too long, or the screen is being laid out anew: closed as by Escape.
    const uint32_t idleLimit = (s.flags & LIST_VIEWER) ? viewerIdleCloseMs() : idleCloseMs();
    if (idleLongerThan(s.lastActivity, idleLimit) || resizeCount() != s.screenSize) {
      s.result = 0;
      break;
    }
    // A handled mouse event takes this pass's place of a key.
    if (mouseHandle() != 0 && pollMouse(s)) continue;
    if (std::optional<Key> key = readKeyWithin(0)) {
      if (lastKeyPasted()) continue;  // pasted text chooses nothing
      const bool ext = isExtended(*key);
      // A character the code page lacks is no key of a list.
      const uint8_t code = ext ? key->scan : keyByte(*key);
      if (code != 0) processKey(s, code, ext);
    }
  }
}

uint8_t runSelector(ListItems& items, int x, int y, int height, ListColours colours, uint32_t flags,
                    std::string_view title, std::string_view status, const ListCallback& callback,
                    const ListRowTexts* rowTexts) {
  Selector s;
  s.items = &items;
  s.flags = flags;
  s.status = status;
  s.callback = &callback;
  s.rowTexts = rowTexts;
  s.screenSize = resizeCount();
  s.shape.count = rowTexts ? static_cast<int>(std::min<size_t>(items.size(), 0xFFFF)) : countEntries(items);
  if (s.shape.count == 0) return 0;

  setCursorVisible(false);
  setMouseEventMask(MOUSE_MASK_ALL);
  flushMouse();
  setColours(s, colours);
  if (flags & LIST_UTF8) flags |= LIST_PLAIN_TEXT;
  s.flags = flags;
  if (!(flags & LIST_PLAIN_TEXT) && !rowTexts) takeHotLetters(items, s.shape.count);
  s.maxLen = rowTexts ? rowTexts->width : widestText(items, s.shape.count, flags & LIST_UTF8);
  if ((flags & LIST_TITLE) && s.maxLen < static_cast<int>(title.size()))
    s.maxLen = static_cast<int>(title.size()) + 2;
  placeWindow(s, x, y, height);
  openWindow(s.win);
  if (!s.status.empty()) showStatus(s.status);
  drawFrameExtras(s, title);
  startPosition(s);
  drawEntries(s);
  s.lastActivity = idleNowMs();

  runPasses(s);

  closeWindow(s.win);
  setMouseEventMask(MOUSE_MASK_BUTTONS);
  if (flags & LIST_FREE_ITEMS) ListItems().swap(*s.items);
  return s.result;
}

}  // namespace
}  // namespace detail

uint8_t selectFromList(ListItems& items, int x, int y, int height, ListColours colours, uint32_t flags,
                       std::string_view title, std::string_view status, const ListCallback& callback) {
  return detail::runSelector(items, x, y, height, colours, flags, title, status, callback, nullptr);
}

uint8_t selectFromList(ListItems& items, int x, int y, int height, ListColours colours, uint32_t flags,
                       std::string_view title, std::string_view status, const ListCallback& callback,
                       const ListRowTexts& rowTexts) {
  return detail::runSelector(items, x, y, height, colours, flags, title, status, callback, &rowTexts);
}

void setItemText(ListItems& items, size_t index, std::string_view text, size_t slotSize) {
  if (index >= items.size() || slotSize == 0) return;
  items[index].text.assign(text.substr(0, slotSize - 1));
}

}  // namespace talmir::ui
