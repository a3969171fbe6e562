// The one selector that runs every menu, submenu, context menu and
// scrollable list: a framed window sized to its entries, a highlight bar moved
// by keyboard and mouse, hot letters, marking, submenus and entry actions.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::ui {

constexpr uint8_t SEPARATOR_KEY = 255;

enum EntryType : uint32_t {
  ENTRY_PLAIN = 0,
  ENTRY_ACTION = 1,
  ENTRY_SUBMENU = 2,
};

struct ListContext;
struct ListItem;
using ListItems = std::vector<ListItem>;

// An entry action gets the entry's index and the selector's state.
using ListAction = std::function<void(int index, ListContext& context)>;
// A key callback (LIST_PRE_KEY / LIST_POST_KEY).
using ListCallback = std::function<void(ListContext& context)>;

// One entry. The character after a "&" in `text` is the hot letter: the
// selector removes the "&" the first time it runs the list and keeps the
// letter's place in hotPos. A separator has the text "-" and SEPARATOR_KEY.
struct ListItem {
  std::string text;
  uint8_t key = 0;      // returned when chosen; typed as its hot key
  int16_t hotPos = -1;  // place of the hot letter in text, -1 for none
  EntryType type = ENTRY_PLAIN;
  uint32_t marked = 0;           // bit 0: marked
  ListAction action{};           // ENTRY_ACTION
  ListItems* submenu = nullptr;  // ENTRY_SUBMENU
};

// What a callback or an action sees of a running selector and may change.
// An action may change `items` (the list in use) and `count`; the window
// keeps its size.
struct ListContext {
  ListItems* items = nullptr;
  uint16_t count = 0;
  uint16_t sel = 0;     // selected entry
  uint16_t barRow = 0;  // visible row of the bar
  uint16_t key = 0;     // the key being handled
  uint16_t ext = 0;     // 1: key is an extended key's scan code
  uint32_t control = 0;
};

// ListContext.control
constexpr uint32_t LIST_CONTROL_REDRAW = 0x001;  // set by an action: redraw the entries
constexpr uint32_t LIST_CONTROL_PRE = 0x200;
constexpr uint32_t LIST_CONTROL_POST = 0x400;

// selectFromList flags; the top byte carries the initial index of LIST_INITIAL.
constexpr uint32_t LIST_MENU = 0x001;  // no effect; menus pass it
constexpr uint32_t LIST_TITLE = 0x002;
constexpr uint32_t LIST_CENTRE = 0x004;
constexpr uint32_t LIST_INITIAL = 0x008;
constexpr uint32_t LIST_MARKING = 0x010;
constexpr uint32_t LIST_MOUSE_SELECT = 0x020;
constexpr uint32_t LIST_FREE_ITEMS = 0x040;
constexpr uint32_t LIST_START_AT_END = 0x080;
constexpr uint32_t LIST_COUNTER = 0x100;
constexpr uint32_t LIST_PRE_KEY = 0x200;
constexpr uint32_t LIST_POST_KEY = 0x400;
// Entries are data (subjects, file names): an "&" in them is shown, not taken as a hot letter.
constexpr uint32_t LIST_PLAIN_TEXT = 0x800;
// Entries are UTF-8 (names on disk), measured and drawn in terminal columns;
// implies LIST_PLAIN_TEXT.
constexpr uint32_t LIST_UTF8 = 0x1000;
// A viewer of mail or history: the viewers' idle close applies, not the lists'.
constexpr uint32_t LIST_VIEWER = 0x2000;

constexpr uint32_t listInitial(unsigned index) { return LIST_INITIAL | (uint32_t(index & 0xFF) << 24); }

// A four-attribute colour set: fill, frame, bar, hot key.
using ListColours = std::span<const uint8_t, 4>;
constexpr int COLOUR_FILL = 0;
constexpr int COLOUR_FRAME = 1;
constexpr int COLOUR_BAR = 2;
constexpr int COLOUR_HOTKEY = 3;

struct SelectorShared {
  // The entry last chosen in any selector, or a submenu's result byte when
  // the choice was made in a submenu.
  uint16_t lastChoice = 0;
};
extern SelectorShared selectorShared;

// Runs the list until an entry is chosen. The entries are items[0..] up to
// the first with an empty text (or the end). x, y: the window's top-left
// corner; height: visible rows, 0 = all entries, no scrolling. status is
// shown on the status line when not empty. Returns the chosen entry's key;
// 0 for Escape, a click outside, the idle time-out, an action that emptied
// the list, or a list without entries.
uint8_t selectFromList(ListItems& items, int x, int y, int height, ListColours colours,
                       uint32_t flags, std::string_view title, std::string_view status,
                       const ListCallback& callback = {});

// A list whose entries get their texts when they are drawn: a long list
// (the session history) opens without making every row's text first. Every
// entry of `items` counts then, whatever its text, and takes no hot letter;
// `width` is the text width of the window.
struct ListRowTexts {
  std::function<std::string(int index)> text;
  int width = 0;
};
uint8_t selectFromList(ListItems& items, int x, int y, int height, ListColours colours, uint32_t flags,
                       std::string_view title, std::string_view status, const ListCallback& callback,
                       const ListRowTexts& rowTexts);

// Copies at most slotSize - 1 characters of text into entry `index`.
void setItemText(ListItems& items, size_t index, std::string_view text, size_t slotSize);

struct MenuSize {
  int height = 0;  // entries + 3
  int width = 0;   // longest text + 4
};
MenuSize measureMenu(const ListItems& items);

struct PopupOrigin {
  int left = 0;
  int top = 0;
};
// Where a context menu opens so that its first entry lies on the pointer's row
// (the screen centre without a mouse), kept on the screen and above the
// status line.
PopupOrigin placePopup(const ListItems& items);
PopupOrigin popupOriginAt(int col, int row, MenuSize size, int cols, int rows);

// The flavour menu: the flavour letter chosen (c, h, i, d, n) or 0.
char selectFlavour();

}  // namespace talmir::ui
