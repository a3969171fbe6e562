// A node's status for the tests, written as the list's Status column shows
// it ("-N-C-------R"): each letter at its place sets its field.
#pragma once

#include <string_view>

#include "outbound/node_entry.h"

namespace talmir::testing {

inline outbound::NodeStatus statusOf(std::string_view text) {
  using outbound::Flavour;
  outbound::NodeStatus status;
  auto at = [&](size_t place) { return place < text.size() ? text[place] : '-'; };
  const struct {
    size_t place;
    Flavour flavour;
  } flavours[] = {{1, Flavour::NORMAL},
                  {3, Flavour::CRASH},
                  {5, Flavour::HOLD},
                  {7, Flavour::DIRECT},
                  {9, Flavour::IMMEDIATE}};
  for (const auto& f : flavours)
    if (at(f.place) != '-') addFlavour(status, f.flavour);
  if (at(0) == 'F')
    status.other = outbound::OtherMark::FROZEN;
  else if (at(0) == '$')
    status.other = outbound::OtherMark::ODD_COUNTER;
  else if (at(0) != '-')
    status.other = outbound::OtherMark::UNKNOWN_FLAVOUR, status.unknownFlavour = at(0);
  status.busy = at(2) != '-';
  status.held = at(4) != '-';
  status.request = at(11) != '-';
  return status;
}

}  // namespace talmir::testing
