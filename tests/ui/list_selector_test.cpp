#include "ui/list_selector.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "headless_ui.h"
#include "ui/colours.h"
#include "ui/list_paging.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;
using platform::charKey;
using platform::headless::injectMouse;
using platform::MouseEvent;

constexpr uint8_t COLOURS[4] = {0x17, 0x1F, 0x71, 0x1E};
constexpr uint8_t FILL = 0x17, FRAME = 0x1F, BAR = 0x71, HOT = 0x1E;

// Entries "Entry 001" ...; every key 1 so that a choice is told from a cancel.
ListItems numbered(int n) {
  ListItems items;
  for (int i = 0; i < n; ++i) {
    char text[24];
    std::snprintf(text, sizeof text, "Entry %03d", i + 1);
    items.push_back({.text = text, .key = 1});
  }
  return items;
}

ListItems mainMenuLike() {
  return {
      {.text = "Create &Poll for node", .key = 'p'},
      {.text = "&Send files to node  ", .key = 's'},
      {.text = "-", .key = SEPARATOR_KEY},
      {.text = "&Request files       ", .key = 'r'},
      {.text = "E&xit Program        ", .key = 'x'},
  };
}

class SelectorTest : public HeadlessUi {};

// Keys typed ahead; the last one must end the selector.
uint8_t runTyped(ListItems& items, int height, uint32_t flags, std::vector<platform::Key> typed) {
  platform::headless::injectKeys(typed);
  return selectFromList(items, 10, 3, height, COLOURS, flags, "Title", "");
}

TEST(SetItemText, CutsToItsSlotAndIgnoresPlacesOutsideTheList) {
  ListItems items(2);
  setItemText(items, 0, "2:450/100  Poll the hubs", 11);
  EXPECT_EQ(items[0].text, "2:450/100 ");
  setItemText(items, 1, "short", 40);
  EXPECT_EQ(items[1].text, "short");
  setItemText(items, 2, "beyond", 40);
  setItemText(items, 1, "none", 0);
  EXPECT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].text, "short");
}

TEST_F(SelectorTest, MenuWrapsAroundAndScrollingListStopsAtItsEnds) {
  struct Case {
    const char* name;
    int entries;
    int height;
    std::vector<platform::Key> keys;
    int chosen;
  };
  const Case cases[] = {
      {"menu: Down past the last", 5, 0, {Down, Down, Down, Down, Down, Enter}, 0},
      {"menu: Up on the first", 5, 0, {Up, Enter}, 4},
      {"list: Up on the first", 20, 5, {Up, Enter}, 0},
      {"list: Down on the last", 20, 5, {extendedKey(platform::SCAN_END), Down, Enter}, 19},
      {"list: Home after End", 20, 5, {extendedKey(platform::SCAN_END), extendedKey(platform::SCAN_HOME), Enter}, 0},
  };
  for (const Case& c : cases) {
    ListItems items = numbered(c.entries);
    EXPECT_EQ(runTyped(items, c.height, LIST_TITLE, c.keys), 1) << c.name;
    EXPECT_EQ(selectorShared.lastChoice, c.chosen) << c.name;
  }
}

TEST_F(SelectorTest, SeparatorIsNeverWhereUpOrDownStops) {
  ListItems menu = mainMenuLike();
  EXPECT_EQ(runTyped(menu, 0, LIST_MENU, {Down, Down, Enter}), 'r');
  EXPECT_EQ(runTyped(menu, 0, LIST_MENU, {Down, Down, Up, Enter}), 's');
}

TEST_F(SelectorTest, HotLettersChooseAtOnceAndAreCaseSensitive) {
  ListItems menu = mainMenuLike();
  EXPECT_EQ(runTyped(menu, 0, LIST_MENU, {charKey('P'), Esc}), 0);
  EXPECT_EQ(menu[0].text, "Create Poll for node");  // the "&" is gone for good
  EXPECT_EQ(menu[0].hotPos, 7);
  EXPECT_EQ(runTyped(menu, 0, LIST_MENU, {charKey('r')}), 'r');
  EXPECT_EQ(selectorShared.lastChoice, 3);
  EXPECT_EQ(menu[0].hotPos, 7);  // a second run keeps the letter
  EXPECT_EQ(runTyped(menu, 0, LIST_MENU | LIST_TITLE, {charKey('p'), Esc}), 0);
}

TEST_F(SelectorTest, HotLetterInAScrollingListKeepsTheBarInsideTheWindow) {
  ListItems items = numbered(30);
  items[25].key = 'z';
  // An action keeps the selector running, so the landing place can be seen.
  items[25].type = ENTRY_ACTION;
  auto running = startUi([&] { return selectFromList(items, 10, 3, 5, COLOURS, 0, "", ""); });
  press({charKey('z')});
  EXPECT_EQ(platform::headless::screenText(3 + 5, 12, 9), "Entry 026");
  EXPECT_EQ(attrAt(3 + 5, 12), BAR);
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(SelectorTest, PageKeysMoveByTheVisibleHeight) {
  ListItems items = numbered(100);
  auto running = startUi([&] { return selectFromList(items, 10, 3, 10, COLOURS, LIST_TITLE, "List", ""); });
  press({PgDn});
  // Entry 10 is selected with the bar on the same (first) row.
  EXPECT_EQ(platform::headless::screenText(4, 12, 9), "Entry 010");
  EXPECT_EQ(attrAt(4, 12), BAR);
  EXPECT_EQ(charAt(4, 10), 0x1E);   // entries above: the up arrow on the left frame
  EXPECT_EQ(charAt(13, 10), 0x1F);  // and below
  press({extendedKey(platform::SCAN_END), PgUp, PgUp});
  EXPECT_EQ(platform::headless::screenText(13, 12, 9), "Entry 082");
  EXPECT_EQ(attrAt(13, 12), BAR);
  EXPECT_EQ(charAt(13, 10), 0x1F);
  EXPECT_EQ(finish(running, {Enter}), 1);
  EXPECT_EQ(selectorShared.lastChoice, 81);
}

TEST_F(SelectorTest, MarkingTogglesOnlyInMarkingLists) {
  ListItems items = numbered(5);
  auto running = startUi([&] { return selectFromList(items, 10, 3, 0, COLOURS, LIST_MARKING, "", ""); });
  press({Down, Space});
  EXPECT_EQ(items[1].marked, 1u);
  press({Down});
  EXPECT_EQ(charAt(5, 11), 0x04);  // the diamond stays when the bar leaves
  press({Up, Space});
  EXPECT_EQ(items[1].marked, 0u);
  EXPECT_EQ(charAt(5, 11), ' ');
  EXPECT_EQ(finish(running, {Esc}), 0);

  EXPECT_EQ(runTyped(items, 0, 0, {Space, Esc}), 0);
  EXPECT_EQ(items[0].marked, 0u);
}

TEST_F(SelectorTest, CounterShowsSelectionAndCountOnTheBottomFrame) {
  ListItems items = numbered(100);
  auto running = startUi([&] { return selectFromList(items, 10, 3, 10, COLOURS, LIST_COUNTER, "", ""); });
  press({extendedKey(platform::SCAN_HOME)});
  EXPECT_EQ(platform::headless::screenText(14, 13, 20), "Entry: 00001 / 00100");
  press({Down});
  EXPECT_EQ(platform::headless::screenText(14, 13, 20), "Entry: 00002 / 00100");
  EXPECT_EQ(attrAt(14, 13), FRAME);
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(SelectorTest, StartAtEndRunsOneKeyWithoutChoosingByHotLetter) {
  ListItems items = {{.text = "Alpha", .key = 'a'}, {.text = "Omega", .key = 'O'}, {.text = "Zeta", .key = 'z'}};
  auto running =
      startUi([&] { return selectFromList(items, 10, 3, 0, COLOURS, LIST_START_AT_END | LIST_COUNTER, "", ""); });
  EXPECT_EQ(platform::headless::screenText(7, 13, 20), "Entry: 00003 / 00003");
  EXPECT_EQ(attrAt(6, 12), BAR);
  EXPECT_EQ(finish(running, {Enter}), 'z');
}

TEST_F(SelectorTest, InitialIndexStartsTheBarThere) {
  ListItems items = numbered(5);
  EXPECT_EQ(runTyped(items, 0, listInitial(3), {Enter}), 1);
  EXPECT_EQ(selectorShared.lastChoice, 3);
}

TEST_F(SelectorTest, WindowSizeFrameAndScreenRestored) {
  const std::vector<std::string> before = platform::headless::screenLines();
  ListItems menu = mainMenuLike();
  auto running = startUi([&] { return selectFromList(menu, 10, 3, 0, COLOURS, LIST_MENU, "", ""); });
  // Widest entry 20 characters without its "&": columns 10..33, rows 3..9.
  EXPECT_EQ(charAt(3, 10), 0xDA);
  EXPECT_EQ(charAt(3, 33), 0xBF);
  EXPECT_EQ(charAt(9, 33), 0xD9);
  EXPECT_EQ(bytesAt(6, 12, 21), std::string(20, '\xC4') + ' ');  // the separator line
  EXPECT_EQ(charAt(4, 19), 'P');
  EXPECT_EQ(attrAt(4, 19), (BAR & 0xF0) | (HOT & 0x0F));  // hot letter on the bar
  EXPECT_EQ(attrAt(5, 12), HOT);                          // hot letter elsewhere
  EXPECT_EQ(attrAt(5, 13), FILL);
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(platform::headless::screenLines(), before);
  EXPECT_EQ(platform::mouseEventMask(), platform::MOUSE_MASK_BUTTONS);
}

TEST_F(SelectorTest, TitleWidensTheWindowAndDrawsTheScrollBar) {
  ListItems items = numbered(3);  // 9 characters wide
  auto running = startUi(
      [&] { return selectFromList(items, 0, 0, 5, COLOURS, LIST_TITLE | LIST_CENTRE, "Addresses: long", ""); });
  // maxLen 15 + 2 = 17: 21 columns wide, 7 rows high, centred on 80 x 25.
  EXPECT_EQ(charAt(9, 30), 0xDA);
  EXPECT_EQ(charAt(9, 50), 0xBF);
  EXPECT_EQ(platform::headless::screenText(9, 32, 15), "Addresses: long");
  EXPECT_EQ(charAt(10, 50), 0x1E);
  EXPECT_EQ(charAt(11, 50), 0xB1);
  EXPECT_EQ(charAt(14, 50), 0x1F);
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(SelectorTest, CallerStatusTextStaysOnTheStatusLine) {
  ListItems menu = mainMenuLike();
  auto running = startUi([&] { return selectFromList(menu, 10, 3, 0, COLOURS, 0, "", "Choose one"); });
  EXPECT_EQ(platform::headless::screenText(24, 0, 11), "Choose one ");
  press({Down});
  EXPECT_EQ(platform::headless::screenText(24, 0, 11), "Choose one ");
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(SelectorTest, SubmenuChoiceEndsBothAndEscapeReturnsToTheParent) {
  ListItems sub = {{.text = "&One", .key = 'o'}, {.text = "&Two", .key = 't'}};
  ListItems menu = {{.text = "&File", .key = 'f'}, {.text = "&Menu", .key = 'm', .type = ENTRY_SUBMENU, .submenu = &sub}};
  EXPECT_EQ(runTyped(menu, 0, 0, {charKey('m'), Esc, Up, Enter}), 'f');
  EXPECT_EQ(runTyped(menu, 0, 0, {charKey('m'), charKey('t')}), 'm');
  EXPECT_EQ(selectorShared.lastChoice, 't');
}

TEST_F(SelectorTest, ActionsRunInPlaceAndMayShrinkTheList) {
  int calls = 0;
  ListItems items = numbered(4);
  auto deleteLast = [&](int index, ListContext& c) {
    ++calls;
    c.items->erase(c.items->begin() + index);
    --c.count;
    c.control |= LIST_CONTROL_REDRAW;
  };
  for (ListItem& item : items) {
    item.type = ENTRY_ACTION;
    item.action = deleteLast;
  }
  auto running = startUi([&] { return selectFromList(items, 10, 3, 0, COLOURS, 0, "", ""); });
  press({extendedKey(platform::SCAN_END), Enter});
  EXPECT_EQ(calls, 1);
  // The bar is on the new last entry; the row below it is blank.
  EXPECT_EQ(platform::headless::screenText(6, 12, 9), "Entry 003");
  EXPECT_EQ(attrAt(6, 12), BAR);
  EXPECT_EQ(platform::headless::screenText(7, 12, 9), std::string(9, ' '));
  press({Enter, Enter});
  EXPECT_EQ(finish(running, {Enter}), 0);  // the last entry gone: the list is empty
  EXPECT_EQ(calls, 4);
}

TEST_F(SelectorTest, ActionDeletingTheEntriesFromTheTopRowOfAScrolledList) {
  ListItems items = numbered(20);
  for (ListItem& item : items) {
    item.type = ENTRY_ACTION;
    item.action = [](int index, ListContext& c) {  // deletes from here to the end
      c.items->erase(c.items->begin() + index, c.items->end());
      c.count = static_cast<uint16_t>(index);
      c.control |= LIST_CONTROL_REDRAW;
    };
  }
  auto running = startUi([&] { return selectFromList(items, 10, 3, 10, COLOURS, 0, "", ""); });
  press({PgDn, PgDn});  // entry 19 on the top row
  EXPECT_EQ(platform::headless::screenText(4, 12, 9), "Entry 019");
  press({Enter});
  // The bar stays on the top row, now on the new last entry.
  EXPECT_EQ(platform::headless::screenText(4, 12, 9), "Entry 018");
  EXPECT_EQ(attrAt(4, 12), BAR);
  EXPECT_EQ(platform::headless::screenText(5, 12, 9), std::string(9, ' '));
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(SelectorTest, CallbacksSeeEveryKeyBeforeAndAfter) {
  ListItems items = numbered(5);
  std::vector<std::string> seen;
  ListCallback callback = [&](ListContext& c) {
    seen.push_back((c.control == LIST_CONTROL_PRE ? "pre " : "post ") + std::to_string(c.key) + " " +
                   std::to_string(c.sel));
    if (c.control == LIST_CONTROL_PRE && c.key == 'j') {  // turned into Down
      c.key = platform::SCAN_DOWN;
      c.ext = 1;
    }
  };
  platform::headless::injectKeys(std::vector<platform::Key>{charKey('j'), Enter});
  EXPECT_EQ(selectFromList(items, 10, 3, 0, COLOURS, LIST_PRE_KEY | LIST_POST_KEY, "", "", callback), 1);
  EXPECT_EQ(selectorShared.lastChoice, 1);
  const std::vector<std::string> expected = {"pre 106 0", "post 80 1", "pre 13 1", "post 13 1"};
  EXPECT_EQ(seen, expected);
}

TEST_F(SelectorTest, FreeItemsEmptiesTheListAndNoEntriesEndsAtOnce) {
  ListItems items = numbered(3);
  EXPECT_EQ(runTyped(items, 0, LIST_FREE_ITEMS, {Enter}), 1);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(selectFromList(items, 10, 3, 0, COLOURS, 0, "", ""), 0);
  ListItems endsEarly = {{.text = "", .key = 1}, {.text = "hidden", .key = 2}};
  EXPECT_EQ(selectFromList(endsEarly, 10, 3, 0, COLOURS, 0, "", ""), 0);
}

TEST_F(SelectorTest, ClicksOutsideInsideAndOnTheScrollArrows) {
  ListItems items = numbered(20);
  // Window columns 10..22, rows 3..9 (5 visible rows).
  auto running = startUi([&] { return selectFromList(items, 10, 3, 5, COLOURS, LIST_TITLE, "T", ""); });
  injectMouse({platform::MOUSE_MOVE, 6, 15});  // movement moves the bar to the third row
  platform::headless::waitUntilInputIdle();
  EXPECT_EQ(attrAt(6, 12), BAR);
  injectMouse({platform::MOUSE_LEFT, 8, 22});  // Down arrow of the scroll bar
  platform::headless::waitUntilInputIdle();
  EXPECT_EQ(attrAt(7, 12), BAR);
  injectMouse({platform::MOUSE_LEFT, 4, 22});  // Up arrow
  platform::headless::waitUntilInputIdle();
  EXPECT_EQ(attrAt(6, 12), BAR);
  injectMouse({platform::MOUSE_LEFT, 5, 14});  // a click chooses the entry under it
  EXPECT_EQ(finish(running, {}), 1);
  EXPECT_EQ(selectorShared.lastChoice, 1);

  running = startUi([&] { return selectFromList(items, 10, 3, 5, COLOURS, LIST_TITLE, "T", ""); });
  injectMouse({platform::MOUSE_MOVE, 20, 40});  // movement outside is ignored
  platform::headless::waitUntilInputIdle();
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  injectMouse({platform::MOUSE_LEFT, 20, 40});
  EXPECT_EQ(finish(running, {}), 0);
}

TEST_F(SelectorTest, ListMouseModeMovesWithLeftAndChoosesWithRight) {
  ListItems items = numbered(5);
  auto running = startUi([&] { return selectFromList(items, 10, 3, 0, COLOURS, LIST_MOUSE_SELECT, "", ""); });
  injectMouse({platform::MOUSE_MOVE, 6, 15});  // plain movement does nothing here
  injectMouse({platform::MOUSE_LEFT, 7, 15});
  platform::headless::waitUntilInputIdle();
  EXPECT_EQ(attrAt(7, 12), BAR);
  EXPECT_EQ(attrAt(4, 12), FILL);
  injectMouse({platform::MOUSE_RIGHT, 7, 15});
  EXPECT_EQ(finish(running, {}), 1);
  EXPECT_EQ(selectorShared.lastChoice, 3);
}

// A notch moves the bar three entries, as three Down keys would, but never
// round the end of a menu; the pointer may be anywhere.
TEST_F(SelectorTest, WheelMovesTheBarThreeEntries) {
  ListItems items = numbered(20);
  auto running = startUi([&] { return selectFromList(items, 10, 3, 5, COLOURS, LIST_TITLE, "T", ""); });
  injectMouse({platform::MOUSE_WHEEL_DOWN, 20, 60});
  injectMouse({platform::MOUSE_WHEEL_DOWN, 20, 60});
  injectMouse({platform::MOUSE_WHEEL_UP, 5, 12});
  EXPECT_EQ(finish(running, {Enter}), 1);
  EXPECT_EQ(selectorShared.lastChoice, 3);

  ListItems menu = mainMenuLike();
  running = startUi([&] { return selectFromList(menu, 10, 3, 0, COLOURS, LIST_MENU, "", ""); });
  injectMouse({platform::MOUSE_WHEEL_DOWN, 5, 12});  // over the separator to Request
  injectMouse({platform::MOUSE_WHEEL_DOWN, 5, 12});  // stops on the last entry
  EXPECT_EQ(finish(running, {Enter}), 'x');
}

// A terminal that changes its size closes every open selector as Escape
// would, a submenu and its parent too: the screen is laid out anew.
TEST_F(SelectorTest, ResizeClosesTheSelectorAndItsParent) {
  ListItems sub = {{.text = "&One", .key = 'o'}, {.text = "&Two", .key = 't'}};
  ListItems menu = {{.text = "&File", .key = 'f'}, {.text = "&Menu", .key = 'm', .type = ENTRY_SUBMENU, .submenu = &sub}};
  auto running = startUi([&] { return selectFromList(menu, 10, 3, 0, COLOURS, LIST_MENU, "", ""); });
  press({charKey('m')});
  platform::headless::resizeScreen(40, 132);
  EXPECT_EQ(finish(running, {}), 0);
  // One opened after the change runs as usual.
  EXPECT_EQ(runTyped(menu, 0, 0, {Enter}), 'f');
}

TEST_F(SelectorTest, IdleTimeoutEndsWithZeroAndKeysPutItOff) {
  auto now = std::make_shared<std::atomic<uint32_t>>(0);
  setIdleClock([now] { return now->load(); });
  ListItems items = numbered(5);
  auto running = startUi([&] { return selectFromList(items, 10, 3, 0, COLOURS, 0, "", ""); });
  *now = 15000;
  press({Down});
  *now = 35000;  // 20 s after the key: not yet over
  press({Down});
  *now = 55001;
  EXPECT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(running.get(), 0);
}

// Only the time a list waits for a key counts: an action that ran for 25 s
// leaves its list open, and a submenu that times out closes alone.
TEST_F(SelectorTest, IdleTimeCountsOnlyTheWaitForAKey) {
  auto now = std::make_shared<std::atomic<uint32_t>>(0);
  setIdleClock([now] { return now->load(); });
  ListItems list = {{.text = "&Statistics", .key = 's', .type = ENTRY_ACTION,
                     .action = [now](int, ListContext&) { *now += 25000; }},
                    {.text = "&Other", .key = 'o'}};
  auto running = startUi([&] { return selectFromList(list, 10, 3, 0, COLOURS, LIST_MENU, "", ""); });
  press({Enter});
  EXPECT_EQ(finish(running, {Down, Enter}), 'o');

  ListItems sub = {{.text = "&One", .key = '1'}, {.text = "&Two", .key = '2'}};
  ListItems menu = {{.text = "&File", .key = 'f'}, {.text = "&Menu", .key = 'm', .type = ENTRY_SUBMENU, .submenu = &sub}};
  running = startUi([&] { return selectFromList(menu, 10, 3, 0, COLOURS, LIST_MENU, "", ""); });
  press({charKey('m')});
  ASSERT_TRUE(shownOnScreen("Two"));
  *now += 20001;
  for (int i = 0; i < 500 && shownOnScreen("Two"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(shownOnScreen("Two"));
  EXPECT_EQ(finish(running, {charKey('f')}), 'f');
}

TEST_F(SelectorTest, FlavourMenuStartsOnTheConfiguredDefault) {
  struct Case {
    char configured;
    std::vector<platform::Key> keys;
    char result;
  };
  const Case cases[] = {
      {0, {Enter}, 'c'},
      {'D', {Enter}, 'd'},
      {'n', {Down, Enter}, 'c'},
      {'h', {Esc}, 0},
  };
  for (const Case& c : cases) {
    config::settings.defaultFlavour = c.configured;
    platform::headless::injectKeys(c.keys);
    EXPECT_EQ(selectFlavour(), c.result) << c.configured;
  }
  config::settings.defaultFlavour = 0;
  EXPECT_EQ(platform::headless::screenText(24, 0, 47), "Select flavour, ENTER to confirm, ESC to cancel");
}

TEST(ListPaging, MovementKeys) {
  const ListShape list{100, 10, true};
  const ListShape menu{5, 5, false};
  auto none = [](int) { return false; };
  auto third = [](int i) { return i == 2; };
  struct Case {
    const char* name;
    ListPos got;
    ListPos want;
  };
  const Case cases[] = {
      {"PgDn from the top", pageDown({0, 0}, list), {9, 0}},
      {"PgDn keeps the bar row", pageDown({20, 4}, list), {29, 4}},
      {"PgDn near the end goes to the end", pageDown({91, 5}, list), {99, 9}},
      {"PgUp", pageUp({40, 3}, list), {31, 3}},
      {"PgUp pulls the bar up to the top", pageUp({12, 9}, list), {3, 3}},
      {"PgUp near the top goes home", pageUp({10, 9}, list), {0, 0}},
      {"End of a short list", end({3, 10, true}), {2, 2}},
      {"Down scrolls at the last row", moveDown({15, 9}, list, none), {16, 9}},
      {"Down stops at the last entry", moveDown({99, 9}, list, none), {99, 9}},
      {"Up stops at the first entry", moveUp({0, 0}, list, none), {0, 0}},
      {"menu Down wraps", moveDown({4, 4}, menu, none), {0, 0}},
      {"menu Up wraps", moveUp({0, 0}, menu, none), {4, 4}},
      {"Down skips a separator", moveDown({1, 1}, menu, third), {3, 3}},
      {"Up skips a separator", moveUp({3, 3}, menu, third), {1, 1}},
      {"hot letter on the first page", jumpTo(4, list), {4, 4}},
      {"hot letter further down", jumpTo(25, list), {25, 9}},
      {"initial index beyond the list", initialPos(9, menu), {4, 4}},
      {"last entry deleted", afterListChange({4, 4}, {4, 5, false}), {3, 3}},
      {"last entry deleted on the top row", afterListChange({11, 0}, {11, 10, true}), {10, 0}},
      {"several deleted", afterListChange({9, 5}, {6, 10, true}), {5, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ListPaging, WhatAClickMeans) {
  Window w;
  w.left = 10, w.top = 3, w.right = 22, w.bottom = 14;  // height 10
  using K = ListClickKind;
  struct Case {
    MouseEvent event;
    bool mouseSelect;
    K kind;
    uint8_t scan;
    int row;
    bool choose;
  };
  const Case cases[] = {
      {{platform::MOUSE_LEFT, 2, 15}, false, K::Key, 0, 0, false},     // above: Escape
      {{platform::MOUSE_LEFT, 6, 10}, false, K::Key, 0, 0, false},     // on the left frame: outside
      {{platform::MOUSE_MOVE, 6, 30}, false, K::Ignored, 0, 0, false},
      {{platform::MOUSE_LEFT, 4, 22}, false, K::Key, platform::SCAN_UP, 0, false},
      {{platform::MOUSE_LEFT, 13, 22}, false, K::Key, platform::SCAN_DOWN, 0, false},
      {{platform::MOUSE_LEFT, 9, 22}, false, K::Key, platform::SCAN_PGDN, 0, false},
      {{platform::MOUSE_LEFT, 7, 22}, false, K::Key, platform::SCAN_PGUP, 0, false},
      {{platform::MOUSE_LEFT, 6, 12}, false, K::Inside, 0, 2, true},
      {{platform::MOUSE_LEFT, 6, 12}, true, K::Inside, 0, 2, false},
      {{platform::MOUSE_RIGHT, 6, 12}, true, K::Inside, 0, 2, true},
      {{platform::MOUSE_RIGHT, 6, 12}, false, K::NotOurs, 0, 0, false},
      {{platform::MOUSE_MOVE, 6, 12}, true, K::NotOurs, 0, 0, false},
      {{platform::MOUSE_LEFT, 3, 15}, false, K::Ignored, 0, 0, false},  // top frame
      {{platform::MOUSE_WHEEL_UP, 20, 40}, true, K::Wheel, 0, 0, false},  // anywhere
  };
  for (const Case& c : cases) {
    const ListClick click = classifyListClick(c.event, w, 10, c.mouseSelect);
    SCOPED_TRACE(std::to_string(c.event.row) + "," + std::to_string(c.event.col));
    EXPECT_EQ(click.kind, c.kind);
    if (c.kind == K::Key) {
      EXPECT_EQ(click.scan, c.scan);
      EXPECT_EQ(click.ch, c.scan == 0 ? platform::CH_ESCAPE : 0);
    }
    if (c.kind == K::Inside) {
      EXPECT_EQ(click.row, c.row);
      EXPECT_EQ(click.choose, c.choose);
    }
  }
}

TEST(PopupPlacement, FirstEntryOnThePointerRowKeptOnScreen) {
  const MenuSize size{8, 24};  // 5 entries, 20 characters
  struct Case {
    int col, row;
    PopupOrigin want;
  };
  const Case cases[] = {
      {40, 10, {28, 9}},
      {75, 10, {55, 9}},  // pushed in from the right edge
      {3, 10, {1, 9}},    // and from the left
      {40, 22, {28, 17}},  // pushed up: the menu ends above the status line
      {40, 0, {28, 0}},
  };
  for (const Case& c : cases) {
    const PopupOrigin got = popupOriginAt(c.col, c.row, size, 80, 25);
    EXPECT_EQ(got.left, c.want.left) << c.col << "," << c.row;
    EXPECT_EQ(got.top, c.want.top) << c.col << "," << c.row;
  }
  ListItems menu = numbered(5);
  const MenuSize measured = measureMenu(menu);
  EXPECT_EQ(measured.height, 8);
  EXPECT_EQ(measured.width, 13);
}

}  // namespace
}  // namespace talmir::ui
