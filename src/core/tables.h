// The global tables, filled by their owners and released at shutdown.
#pragma once

#include <string>
#include <vector>

#include "commands/macro_def.h"
#include "config/settings.h"
#include "monitor/line_entry.h"
#include "outbound/address.h"
#include "outbound/node_entry.h"

namespace talmir::core {

struct Tables {
  std::vector<outbound::DomainEntry> domains;
  std::vector<monitor::LineEntry> lines;
  std::vector<commands::MacroDef> macros;
  std::vector<config::TriggerDef> triggers;
  std::vector<config::RemapEntry> remaps;
  // Destinations with pending mail, rebuilt by every outbound scan.
  std::vector<outbound::NodeEntry> nodes;
  // Selection rows built at start for the menus.
  std::vector<std::string> lineRows;
  std::vector<std::string> macroRows;
  std::vector<std::string> fastSelectRows;
};

extern Tables tables;

}  // namespace talmir::core
