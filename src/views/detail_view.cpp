#include "views/detail_view.h"

#include <algorithm>
#include <vector>

#include "charset/char_width.h"
#include "core/app_state.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "nodelist_screens/node_lookup.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/mailer_state.h"
#include "outbound/node_entry.h"
#include "platform/clock.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "views/detail_file_menu.h"
#include "views/mailer_state_text.h"

namespace talmir::views {

namespace {

// Rows of the window that show the mailer's state: beside the nodelist
// entry, above the files and below them.
constexpr int HOLD_ROW = 5;
constexpr int CALLS_ROW = 7;
constexpr int FLAGS_ROW = 21;
constexpr uint8_t STATE_ATTR = 0x71;
constexpr uint8_t STALE_ATTR = 0x74;

struct DetailState {
  outbound::NodeEntry entry;
  outbound::OutboundLocation location;
  DetailNode node;
  std::vector<std::string> names;  // the node's files, row by row
  ui::Window window;
};

void markChanged() { core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true; }

// What the mailer keeps beside the node's mail, as it is now.
MailerStateText drawMailerState(const DetailState& state) {
  MailerStateText text = mailerStateText(outbound::mailerStateOf(state.location), platform::epochSeconds());
  const ui::Window& w = state.window;
  const size_t width = static_cast<size_t>(std::max(0, w.right - w.left - 3));
  auto line = [&](int row, const std::string& shown, uint8_t attr) {
    std::string padded = shown.substr(0, width);
    padded.resize(width, ' ');
    ui::writeText(w.left + 2, w.top + row, padded, attr);
  };
  line(HOLD_ROW, text.hold, STATE_ATTR);
  line(CALLS_ROW, text.calls, STATE_ATTR);
  line(FLAGS_ROW, text.flags, text.staleFlag ? STALE_ATTR : STATE_ATTR);
  return text;
}

ui::ListItems fileRows(DetailState& state);

// ENTER on a file: its menu, then the node's files listed anew.
void openFileMenu(DetailState& state, int index, ui::ListContext& context) {
  if (!runFileMenu(state.node, state.names[static_cast<size_t>(index)])) return;
  markChanged();
  *context.items = fileRows(state);
  context.count = static_cast<uint16_t>(std::min<size_t>(context.items->size(), 0xFFFF));
  context.control |= ui::LIST_CONTROL_REDRAW;
  drawMailerState(state);
}

ui::ListItems fileRows(DetailState& state) {
  state.names = outbound::listNodeFiles(state.entry);
  // By name, so that the rows keep their order from one listing to the next.
  std::sort(state.names.begin(), state.names.end(),
            [](const std::string& a, const std::string& b) { return core::toLower(a) < core::toLower(b); });
  ui::ListItems rows;
  for (const auto& name : state.names) {
    ui::ListItem& row = rows.emplace_back();
    row.text = charset::shortenUtf8Path(state.node.dir + name, ui::screen.cols - 10);
    row.type = ui::ENTRY_ACTION;
    row.action = [&state](int index, ui::ListContext& context) { openFileMenu(state, index, context); };
  }
  return rows;
}

ui::Window detailWindow() {
  ui::Window w{.right = static_cast<uint16_t>(ui::screen.cols - 3),
               .bottom = 22,
               .fillAttr = 0x70,
               .frameAttr = 0x71,
               .frameStyle = ui::BOX_DOUBLE};
  ui::centreWindow(w);
  return w;
}

// The node is flagged busy only by flags whose processes are gone: the
// operator may remove them (each after the question) and work on the node.
// True when the node is held by this process afterwards.
bool removeStaleFlags(DetailState& state, const MailerStateText& shown, outbound::BusyHold& hold) {
  if (!shown.staleFlag) return false;
  std::vector<outbound::BusyFlagLook> stale;
  for (const auto& flag : outbound::mailerStateOf(state.location).flags) {
    if (!flag.stale && !flag.mine) return false;  // a flag of a running process: busy indeed
    if (flag.stale) stale.push_back(flag);
  }
  for (const auto& flag : stale) {
    std::string question = "Remove the stale busy flag " + outbound::namePart(flag.path) + " ?";
    if (ui::messageBox("WARNING", question, 60, 0, ui::MSG_QUESTION) != 1) return false;
    if (!outbound::removeStaleFlag(state.node.address, flag)) return false;
    markChanged();
  }
  return outbound::holdBusy(state.location, nullptr, hold, false) == core::RC_OK;
}

// The view; a node flagged busy by a process that is gone (`held` false)
// shows so and offers to remove the flag first. RC_NODE_BUSY when the node
// stays busy.
int showFiles(DetailState& state, ui::ListItems& rows, const nodelist::NodeInfo* info, bool held,
              outbound::BusyHold& hold) {
  ui::Window& w = state.window;
  w = detailWindow();
  ui::openWindow(w);
  ui::writeTitle(w, "Detail View", false);
  if (info) nodelist::showNodeRecord(w.left + 2, w.top + 2, *info, 0x70, 0x71);
  MailerStateText shown = drawMailerState(state);
  if (!held && !removeStaleFlags(state, shown, hold)) {
    ui::closeWindow(w);
    return core::RC_NODE_BUSY;
  }
  drawMailerState(state);
  ui::selectFromList(rows, w.left + 2, w.top + 8, 12, ui::HOLD_COLOURS,
                     ui::LIST_TITLE | ui::LIST_MOUSE_SELECT | ui::LIST_UTF8,
                     "Files on Hold:", DETAIL_STATUS_TEXT);
  ui::closeWindow(w);
  return core::RC_OK;
}

}  // namespace

int openDetailView(size_t index) {
  if (index >= outbound::nodes.size()) return core::RC_NOTHING_FOUND;
  DetailState state;
  state.entry = outbound::nodes[index];
  state.location = outbound::entryDirFor(state.entry);
  state.node = {outbound::addressOf(state.entry), state.location.dir};
  // The node's own flag (a point's in its point directory), as the mailer looks for it.
  outbound::BusyHold hold;
  // Held while the operator looks: a termination signal need not wait for that (not critical).
  int rc = outbound::holdBusy(state.location, nullptr, hold, false);
  // A busy node whose flags' processes are all gone is shown, so that its flags may go.
  bool staleOnly =
      rc == core::RC_NODE_BUSY && mailerStateText(outbound::mailerStateOf(state.location), 0).staleFlag;
  if (rc != core::RC_OK && !staleOnly) return rc;
  ui::ListItems rows = fileRows(state);
  if (rows.empty()) {
    markChanged();
    return core::RC_NOTHING_FOUND;
  }
  nodelist::NodeInfo info;
  const bool found = nodelist::lookupIndex(state.node.address, info) == nodelist::LOOKUP_FOUND;
  if (!found && nodelist::nodelistCoversZone(state.node.address.zone))
    ui::messageBox("Nodelist - Lookup", "Node not found in list, use anyway ?", 60, 0, ui::MSG_NOTICE);
  return showFiles(state, rows, found ? &info : nullptr, rc == core::RC_OK, hold);
}

}  // namespace talmir::views
