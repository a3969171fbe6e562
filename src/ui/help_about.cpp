#include "ui/help_about.h"

#include <cstdio>

#include "config/settings.h"
#include "core/version.h"
#include "ui/dialogs.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

struct HelpLine {
  int row;
  const char* text;
};

constexpr HelpLine HELP_LINES[] = {
    {2, "F1           : gives you this help screen"},
    {3, "F10/INS      : activate the menu"},
    {4, "+/-          : Change window size (pipe/outbound)"},
    {5, "PgUp/PgDn    : one page back/forward"},
    {6, "Home/End     : moves highlight bar to begin/end of list"},
    {7, "ENTER        : activate context menu for current entry"},
    {8, "DEL          : activate detail view for current entry"},
    {9, "BACKSPACE    : force outbound rescan"},
    {10, "SPACE        : Mark/Unmark Node"},
    {14, "Alt-A        : History (all calls)"},
    {15, "Alt-I,Alt-O  : History (inbound / outbound)"},
    {16, "Alt-P        : Poll Node"},
    {17, "Alt-R        : Create file request"},
    {18, "Alt-H,Alt-S  : Hold / Send files to node"},
    {19, "Alt-M        : Select macro to execute"},
    {20, "Status B, W  : busy now (.bsy/.csy) / mailer holds its calls (.hld)"},
    {21, "ESC          : terminate TALMIR"},
};

// Keys beside the hot keys, in the right-hand column.
constexpr HelpLine MORE_KEYS[] = {
    {14, "Ctrl-A : session activity"},
    {15, "?      : this help too"},
    {16, "0-9, / : go to an address"},
    {17, "Ctrl-L : redraw the screen"},
    {18, "Ctrl-C : terminate TALMIR"},
};
constexpr int MORE_KEYS_COLUMN = 46;

// The twelve places of the status column, left to right.
constexpr const char* STATUS_LINES[] = {
    "Place Letter  Meaning",
    "  1    F      a frozen file (flavours V, U, X, Y, Z)",
    "  1    $      a dial counter other than $$0, $$1 and $$2",
    "  1    other  a flow file or packet of an unknown flavour: its letter",
    "  2    N      normal mail (flavours N, F, O)",
    "  3    B      busy now: the mailer's .bsy or .csy flag",
    "  4    C      crash mail",
    "  5    W      the mailer holds its calls until a time to come (.hld)",
    "  6    H      hold mail",
    "  7    -      always -",
    "  8    D      direct mail",
    "  9    -      always -",
    " 10    I      immediate mail",
    " 11    -      always -",
    " 12    R      a file request",
    "A \"-\" in a place: that kind of mail is not there.",
};
constexpr uint16_t VALUE_STATUS = 2;

Window framedWindow(int width, int height, uint8_t fill, uint8_t frame) {
  Window w;
  w.right = static_cast<uint16_t>(width - 1);
  w.bottom = static_cast<uint16_t>(height - 1);
  w.fillAttr = fill;
  w.frameAttr = frame;
  w.frameStyle = BOX_DOUBLE;
  centreWindow(w);
  return w;
}

void waitForOk(int x, int y) {
  std::vector<DialogItem> ok = okButton();
  runDialog(ok, x, y, DLG_RUN);
}

void showStatusLetters() {
  const int height = static_cast<int>(std::size(STATUS_LINES)) + 6;
  Window w = framedWindow(76, height, 0x30, 0x34);
  openWindow(w);
  writeTitle(w, "TALMIR, Status letters", false);
  int row = 2;
  for (const char* line : STATUS_LINES) writeInWindow(w, 2, row++, line, 0);
  waitForOk(w.right - 15, w.bottom - 2);
  closeWindow(w);
}

// OK first, so that it has the focus; the Status button to its left.
std::vector<DialogItem> helpButtons() {
  std::vector<DialogItem> items = okButton();
  DialogItem status = items.front();
  status.label = "Status";
  status.value = VALUE_STATUS;
  status.width = 10;
  status.x = static_cast<int16_t>(items.front().x - 14);
  items.push_back(status);
  return items;
}

}  // namespace

std::string programTitle() {
  return "TALMIR, Outbound Manager V " + core::versionText() + "  (" +
         (config::settings.binkleyMode ? "BinkMode" : "XenMode") + ")";
}

void showHelp() {
  Window w = framedWindow(76, 24, 0x30, 0x34);
  openWindow(w);
  writeTitle(w, "TALMIR, Help for keys", false);
  for (const HelpLine& line : HELP_LINES) writeInWindow(w, 2, line.row, line.text, 0);
  for (const HelpLine& line : MORE_KEYS) writeInWindow(w, MORE_KEYS_COLUMN, line.row, line.text, 0);
  writeInWindow(w, 4, 12, "HOTKEYS", 0x34);
  std::vector<DialogItem> buttons = helpButtons();
  while (runDialog(buttons, w.right - 15, w.bottom - 2, DLG_RUN) == VALUE_STATUS) showStatusLetters();
  closeWindow(w);
}

void showAbout(int, ListContext&) {
  Window w = framedWindow(70, 11, 0x17, 0x1E);
  openWindow(w);
  writeTitle(w, "ABOUT Talmir:", false);
  writeCentred(w, 2, programTitle(), 0);
  waitForOk(screen.cols / 2 - 6, w.bottom - 2);
  closeWindow(w);
}

}  // namespace talmir::ui
