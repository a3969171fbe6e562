// The texts of the node list: one row per node, the column header and the
// empty-list line. Pure functions of the node list and the screen width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "outbound/node_entry.h"

namespace talmir::views {

struct RowFormat {
  int cols = 80;          // screen width; a row is cols - 2 characters
  bool always4d = false;  // every address in the point form
};

// Row text of entry `index` (code page 437, cols - 2 characters). The domain
// name is shown only when it differs from the previous entry's.
std::string formatNodeRow(std::span<const outbound::NodeEntry> nodes, size_t index, const RowFormat& format);

// The address field before it is placed (23 characters wide when aligned).
std::string addressFieldText(const outbound::NodeEntry& entry, bool always4d);

std::string columnHeaderText(int cols);
// The centred text of an empty list; with `missingOutbound` it names that
// directory as missing instead.
std::string emptyListText(int cols, std::string_view missingOutbound = {});

struct ListTotals {
  int nodes = 0;
  uint32_t files = 0;
  uint64_t bytes = 0;
};
ListTotals listTotals(std::span<const outbound::NodeEntry> nodes);

// A digest of everything the rows show of the list, and of `place` (the
// cursor, the marks, the screen's geometry): lists drawn alike give the same.
uint64_t listDigest(std::span<const outbound::NodeEntry> nodes, std::span<const uint64_t> place);

}  // namespace talmir::views
