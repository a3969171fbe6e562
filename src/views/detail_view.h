// The detail view of one node: its nodelist entry and its files, each with
// the file menu. The node carries this program's busy flag meanwhile.
#pragma once

#include <cstddef>

namespace talmir::views {

constexpr const char* DETAIL_STATUS_TEXT = "Select Entry, press ENTER for menu, ESC to leave";

// For outbound::nodes[index]: 0 after the view; core::RC_NODE_BUSY;
// core::RC_NOTHING_FOUND when its files are gone (the outbound is then
// marked as changed, so that a rescan follows).
int openDetailView(size_t index);

}  // namespace talmir::views
