#include "views/detail_view.h"

#include <algorithm>
#include <vector>

#include "core/app_state.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "nodelist/lookup.h"
#include "outbound/flags.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "views/detail_file_menu.h"

namespace talmir::views {

namespace {

struct DetailState {
  outbound::NodeEntry entry;
  DetailNode node;
  std::vector<std::string> names;  // the node's files, row by row
};

void markChanged() { core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true; }

ui::ListItems fileRows(DetailState& state);

// ENTER on a file: its menu, then the node's files listed anew.
void openFileMenu(DetailState& state, int index, ui::ListContext& context) {
  if (!runFileMenu(state.node, state.names[static_cast<size_t>(index)])) return;
  markChanged();
  *context.items = fileRows(state);
  context.count = static_cast<uint16_t>(std::min<size_t>(context.items->size(), 0xFFFF));
  context.control |= ui::LIST_CONTROL_REDRAW;
}

ui::ListItems fileRows(DetailState& state) {
  state.names = outbound::listNodeFiles(state.entry);
  // By name, so that the rows keep their order from one listing to the next.
  std::sort(state.names.begin(), state.names.end(),
            [](const std::string& a, const std::string& b) { return core::toLower(a) < core::toLower(b); });
  ui::ListItems rows;
  for (const auto& name : state.names) {
    ui::ListItem& row = rows.emplace_back();
    row.text = state.node.dir + name;
    core::shortenPath(row.text, ui::screen.cols - 10);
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

void showFiles(ui::ListItems& rows, const nodelist::NodeInfo* info) {
  ui::Window w = detailWindow();
  ui::openWindow(w);
  ui::writeTitle(w, "Detail View", false);
  if (info) nodelist::showNodeRecord(w.left + 2, w.top + 2, *info, 0x70, 0x71);
  ui::selectFromList(rows, w.left + 2, w.top + 8, 12, ui::HOLD_COLOURS,
                     ui::LIST_TITLE | ui::LIST_MOUSE_SELECT | ui::LIST_PLAIN_TEXT,
                     "Files on Hold:", DETAIL_STATUS_TEXT);
  ui::closeWindow(w);
}

}  // namespace

int openDetailView(size_t index) {
  if (index >= outbound::nodes.size()) return core::RC_NOTHING_FOUND;
  DetailState state;
  state.entry = outbound::nodes[index];
  state.node = {outbound::addressOf(state.entry), outbound::entryDirFor(state.entry).dir};
  // The node's own flag (a point's in its point directory), as the mailer looks for it.
  outbound::BusyHold hold;
  // Held while the operator looks: a termination signal need not wait for that (not critical).
  if (int rc = outbound::holdBusy(outbound::entryDirFor(state.entry), nullptr, hold, false);
      rc != core::RC_OK)
    return rc;
  ui::ListItems rows = fileRows(state);
  if (rows.empty()) {
    markChanged();
    return core::RC_NOTHING_FOUND;
  }
  nodelist::NodeInfo info;
  const bool found = nodelist::lookupIndex(state.node.address, info) == nodelist::LOOKUP_FOUND;
  if (!found)
    ui::messageBox("Nodelist - Lookup", "Node not found in list, use anyway ?", 60, 0, ui::MSG_NOTICE);
  showFiles(rows, found ? &info : nullptr);
  return core::RC_OK;
}

}  // namespace talmir::views
