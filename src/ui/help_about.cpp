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
    {14, "Alt-A        : History (all calls"},
    {15, "Alt-I,Alt-O  : History (inbound / outbound"},
    {16, "Alt-P        : Poll Node"},
    {17, "Alt-R        : Create file request"},
    {18, "Alt-H,Alt-S  : Hold / Send files to node"},
    {19, "Alt-M        : Select macro to execute"},
    {20, "Status B, W  : busy now (.bsy/.csy) / mailer holds its calls (.hld)"},
    {21, "ESC          : terminate TALMIR"},
};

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

}  // namespace

std::string programTitle() {
  return "TALMIR, Outbound Manager for Xenia Mailer V " + core::versionText() + "  (" +
         (config::settings.binkleyMode ? "BinkMode" : "XenMode") + ")";
}

void showHelp() {
  Window w = framedWindow(76, 24, 0x30, 0x34);
  openWindow(w);
  writeTitle(w, "TALMIR, Help for keys", false);
  for (const HelpLine& line : HELP_LINES) writeInWindow(w, 2, line.row, line.text, 0);
  writeInWindow(w, 4, 12, "HOTKEYS", 0x34);
  waitForOk(w.right - 15, w.bottom - 2);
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
