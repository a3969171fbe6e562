#include "app/list_follow.h"

#include <algorithm>

#include "app/main_loop.h"
#include "outbound/node_entry.h"

namespace talmir::app {

namespace {

uint64_t addressKey(const outbound::NodeEntry& n) {
  return uint64_t{n.zone} << 48 | uint64_t{n.net} << 32 | uint64_t{n.node} << 16 | n.point;
}

}  // namespace

void rememberListState() {
  ListMemory& m = mainLoop.listMemory;
  const auto& nodes = outbound::nodes;
  m.taken = true;
  m.marked.clear();
  for (const auto& node : nodes)
    if (node.marked) m.marked.push_back(addressKey(node));
  std::sort(m.marked.begin(), m.marked.end());
  const int index = mainLoop.cursor.index;
  m.hasCurrent = index >= 0 && index < static_cast<int>(nodes.size());
  if (m.hasCurrent) m.current = addressKey(nodes[static_cast<size_t>(index)]);
}

void restoreListState() {
  ListMemory& m = mainLoop.listMemory;
  if (!m.taken) return;
  m.taken = false;
  int marked = 0;
  int current = -1;
  auto& nodes = outbound::nodes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const uint64_t key = addressKey(nodes[i]);
    nodes[i].marked = std::binary_search(m.marked.begin(), m.marked.end(), key) ? 1 : 0;
    marked += nodes[i].marked;
    if (m.hasCurrent && key == m.current) current = static_cast<int>(i);
  }
  mainLoop.markedCount = marked;
  Cursor& c = mainLoop.cursor;
  // The bar keeps its row where it can; the list moves under it.
  if (current >= 0) c.index = current;
  keepCursorInList(c, static_cast<int>(nodes.size()), listPage());
}

}  // namespace talmir::app
