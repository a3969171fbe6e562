// The menu of one file in the detail view: view, edit, change its flavour,
// freeze, unfreeze, readdress or delete it.
#pragma once

#include <string>

#include "ftn/address.h"

namespace talmir::views {

// The node whose files the detail view shows.
struct DetailNode {
  ftn::FtnAddress address;
  std::string dir;  // its directory, closing "/"
};

// Runs the menu for the file `name` of the node. True when a file may have
// changed, so that the caller lists the node's files anew.
bool runFileMenu(const DetailNode& node, const std::string& name);

}  // namespace talmir::views
