// What a nodelist line says about a node, as a NodeInfo record.
#pragma once

#include <string_view>

#include "ftn/address.h"
#include "nodelist/lookup.h"

namespace talmir::nodelist {

// Fills the record from a nodelist line (keyword, number, system name,
// location, sysop, phone, then speed and flags) for the address shown.
// Fields the line lacks are left empty.
void fillFromLine(std::string_view line, const ftn::FtnAddress& shown, NodeInfo& info);

}  // namespace talmir::nodelist
