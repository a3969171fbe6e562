#include "support/outbound_setup.h"

#include <filesystem>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "ftn/address.h"
#include "ftn/domains.h"
#include "outbound/node_entry.h"

namespace talmir::testing {

std::string useTemporaryOutbound(const std::string& root) {
  std::string out = root + "out/";
  std::filesystem::create_directories(out);
  config::settings = config::Settings{};
  config::settings.outboundDir = out;
  core::logSettings.file = root + "talmir.log";
  core::appState.outboundParent = root;
  core::appState.verbose = false;
  for (auto& flag : core::appState.outboundChanged) flag = false;
  ftn::ownAddress = {2, 450, 100};
  ftn::domains = {{"fidonet", "out", "nodelist", "1-6"}};
  outbound::nodes.clear();
  return out;
}

void forgetTemporaryOutbound() {
  ftn::domains.clear();
  outbound::nodes.clear();
  core::logSettings = {};
  ftn::ownAddress = {};
  config::settings = config::Settings{};
  for (auto& flag : core::appState.outboundChanged) flag = false;
}

}  // namespace talmir::testing
