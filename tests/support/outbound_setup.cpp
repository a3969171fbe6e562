#include "support/outbound_setup.h"

#include <filesystem>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "outbound/address.h"

namespace talmir::testing {

std::string useTemporaryOutbound(const std::string& root) {
  std::string out = root + "out/";
  std::filesystem::create_directories(out);
  config::settings = config::Settings{};
  config::settings.outboundDir = out;
  config::settings.logFile = root + "talmir.log";
  core::appState.outboundParent = root;
  core::appState.verbose = false;
  for (auto& flag : core::appState.outboundChanged) flag = false;
  outbound::ownAddress = {2, 450, 100};
  core::tables.domains = {{"fidonet", "out", "nodelist", "1-6"}};
  core::tables.nodes.clear();
  return out;
}

void forgetTemporaryOutbound() {
  core::tables = core::Tables{};
  outbound::ownAddress = {};
  config::settings = config::Settings{};
  for (auto& flag : core::appState.outboundChanged) flag = false;
}

}  // namespace talmir::testing
