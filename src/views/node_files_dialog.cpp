#include "views/node_files_dialog.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "commands/batch_parsing.h"
#include "commands/executor.h"
#include "core/app_state.h"
#include "outbound/busy_flags.h"
#include "outbound/polls.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "ui/edit_line.h"
#include "ui/list_selector.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "views/address_entry.h"

namespace talmir::views {

namespace {

constexpr uint8_t DIALOG_FILL = 0x30;
constexpr uint8_t DIALOG_FRAME = 0x31;
constexpr AddressField NODE_FIELD{18, 2, 30};
constexpr int FILE_FIELD_DX = 8;
constexpr int FILE_FIRST_ROW = 4;

// Removes the busy flag this dialog set, whichever way the dialog ends.
struct BusyFlag {
  ftn::FtnAddress address;
  bool set = false;
  ~BusyFlag() {
    if (set) outbound::clearBusy(address);
  }
};

const char* titleOf(int kind) {
  switch (kind) {
    case FILES_HOLD:
      return "Hold files for node";
    case FILES_SEND:
      return "Send files to node";
    default:
      return "Request files from node";
  }
}

void drawDialog(ui::Window& w, int kind) {
  w.right = 70;
  w.bottom = 15;
  w.fillAttr = DIALOG_FILL;
  w.frameAttr = DIALOG_FRAME;
  w.frameStyle = ui::BOX_SINGLE;
  ui::centreWindow(w);
  ui::openWindow(w);
  ui::writeTitle(w, titleOf(kind), false);
  ui::writeInWindow(w, 2, 2, "Dest. Node:", 0);
  if (kind != FILES_HOLD) ui::writeInWindow(w, 50, 2, "Flavour:", 0);
  for (int i = 0; i < FILE_LINES_MAX; ++i) ui::writeInWindow(w, 2, FILE_FIRST_ROW + i, "FILE:", 0);
}

// False when the node is busy. The flag is created exclusively, so one the
// mailer made meanwhile counts as busy; a flag that cannot be made otherwise
// is not reported and the dialog goes on without it.
bool claimNode(const ftn::FtnAddress& address, BusyFlag& busy) {
  if (outbound::isBusy(address)) return false;
  const bool created = outbound::setBusy(address, true);
  if (!created && outbound::isBusy(address)) return false;
  busy.address = address;
  busy.set = created;
  return true;
}

// Asks until a node that is not busy is given, and marks it busy.
bool askFreeNode(const ui::Window& w, BusyFlag& busy) {
  for (;;) {
    ftn::FtnAddress address;
    if (!askNodeAddress(w, NODE_FIELD, address)) return false;
    if (!claimNode(address, busy)) {
      ui::messageBox("WARNING", "Node is busy.", 40, 0, ui::MSG_NOTICE);
      continue;
    }
    std::string shown = ftn::formatAddress(address);
    shown.resize(NODE_FIELD.width, ' ');
    ui::writeInWindow(w, NODE_FIELD.dx, NODE_FIELD.dy, shown, DIALOG_FIELD_ATTR);
    return true;
  }
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// False when Escape ended the input; the lines given so far are then dropped.
// Lines given before (a name to mend) are offered again for editing.
bool askFileLines(const ui::Window& w, std::vector<std::string>& lines) {
  ui::showStatus("Enter filename [!password], ENTER on a blank line to end, ESC to cancel");
  const std::vector<std::string> before = std::move(lines);
  lines.clear();
  for (int i = 0; i < FILE_LINES_MAX; ++i) {
    std::string line = i < static_cast<int>(before.size()) ? before[i] : std::string();
    const int end = ui::editLineInWindow(w, FILE_FIELD_DX, FILE_FIRST_ROW + i, line, FILE_LINE_LENGTH_MAX,
                                         FILE_FIELD_WIDTH, DIALOG_FIELD_ATTR,
                                         ui::FIELD_UTF8 | (line.empty() ? 0 : ui::FIELD_SHOW));
    if (end == ui::END_CANCEL) return false;
    line = withoutTrailingBlanks(line);
    if (line.empty()) break;
    lines.push_back(line);
  }
  return true;
}

// A send or hold line as a flow line the mailer can follow from its own
// directory: the name made absolute, a leading "^", "#" or "~" kept. Empty
// when the name is no file the mailer could send.
std::string flowLineFor(const std::string& line, const std::string& here) {
  const bool marked = !line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~');
  auto path = commands::flowLinePath(marked ? line.substr(1) : line, here);
  if (!path || !platform::isRegularFile(*path) || !platform::canOpenForReading(*path)) return {};
  return (marked ? line.substr(0, 1) : std::string()) + *path;
}

// Every line as its flow line, or the first one that names no file (shown,
// so that it can be mended); nothing is attached until all exist.
bool flowLinesFor(std::vector<std::string>& lines) {
  const std::string here = platform::currentDirectory();
  std::vector<std::string> flowLines;
  for (const std::string& line : lines) {
    std::string flowLine = flowLineFor(line, here);
    if (flowLine.empty()) {
      ui::messageBox("WARNING", "No such file: " + charset::utf8ToCp437(line), 40, 0, ui::MSG_NOTICE);
      return false;
    }
    flowLines.push_back(std::move(flowLine));
  }
  lines = std::move(flowLines);
  return true;
}

void handOver(int kind, const ftn::FtnAddress& address, char flavour, const std::vector<std::string>& lines) {
  if (kind == FILES_REQUEST) {
    outbound::requestFiles(address, lines);
    char command[64];
    std::snprintf(command, sizeof command, "POLL %s %c", ftn::formatAddress(address).c_str(),
                  std::toupper(static_cast<unsigned char>(flavour)));
    commands::runCommandLine(command, core::ORIGIN_INTERACTIVE);
  } else {
    outbound::attachFiles(address, flavour, lines);
  }
  core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
}

int runNodeFilesDialog(ui::Window& w, int kind) {
  BusyFlag busy;
  if (!askFreeNode(w, busy)) return 0;
  const ftn::FtnAddress address = busy.address;
  char flavour = 'H';
  if (kind != FILES_HOLD) {
    flavour = ui::selectFlavour();
    if (flavour == 0) return 0;
  }
  const char shownFlavour = static_cast<char>(std::toupper(static_cast<unsigned char>(flavour)));
  ui::writeInWindow(w, 59, 2, std::string(1, shownFlavour), 0);
  std::vector<std::string> lines;
  for (;;) {
    if (!askFileLines(w, lines)) return 0;
    if (kind == FILES_REQUEST || flowLinesFor(lines)) break;
  }
  handOver(kind, address, flavour, lines);
  return 1;
}

}  // namespace

int nodeFilesDialog(int kind) {
  if (kind != FILES_HOLD && kind != FILES_SEND && kind != FILES_REQUEST) return 0;
  ui::Window w;
  drawDialog(w, kind);
  const int result = runNodeFilesDialog(w, kind);
  // infoWindow opened over the dialog: closed first, so each puts back its own cells.
  if (ui::isOpen(ui::screen.infoWindow)) ui::closeWindow(ui::screen.infoWindow);
  ui::closeWindow(w);
  return result;
}

}  // namespace talmir::views
