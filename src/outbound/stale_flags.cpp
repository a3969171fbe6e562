#include "outbound/stale_flags.h"

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/text.h"
#include "outbound/layout.h"
#include "platform/files.h"

namespace talmir::outbound {

namespace {

uint16_t hexField(std::string_view text) {
  return static_cast<uint16_t>(std::strtoul(std::string(text).c_str(), nullptr, 16));
}

bool isPointDirectory(const platform::FileInfo& entry) {
  return entry.isDirectory && entry.name.size() == 12 && hasOutboundShape(entry.name) &&
         core::equalsIgnoringCase(entry.name.substr(9), "pnt");
}

bool isBusyFlagName(const std::string& name) {
  MailerFile kind = mailerFileOf(name);
  return (kind == MailerFile::BUSY || kind == MailerFile::CALLING) && hasOutboundShape(name);
}

// The stale flags of one directory; `boss` is set for a point directory.
void staleFlagsIn(const std::string& dir, ftn::FtnAddress boss, bool points, std::vector<StaleFlag>& out) {
  std::vector<platform::FileInfo> entries;
  if (!platform::listDirectory(dir, entries)) return;
  std::set<std::string> bases;  // a node's .bsy and .csy are judged together
  for (const auto& entry : entries) {
    if (entry.isRegularFile && isBusyFlagName(entry.name)) bases.insert(core::toLower(baseOf(entry.name)));
    if (!points && isPointDirectory(entry)) {
      ftn::FtnAddress pointBoss = boss;
      pointBoss.net = hexField(entry.name.substr(0, 4));
      pointBoss.node = hexField(entry.name.substr(4, 4));
      staleFlagsIn(dir + entry.name + "/", pointBoss, true, out);
    }
  }
  for (const auto& base : bases) {
    ftn::FtnAddress node = boss;
    if (points) {
      node.point = hexField(base);
      node.form = ftn::FORM_4D;
    } else {
      node.net = hexField(base.substr(0, 4));
      node.node = hexField(base.substr(4, 4));
    }
    for (auto& flag : mailerStateOf(OutboundLocation{dir, base}).flags)
      if (flag.stale) out.push_back(StaleFlag{node, std::move(flag)});
  }
}

// The main outbound and every zone directory beside it.
std::vector<std::pair<uint16_t, std::string>> zoneDirectories() {
  std::vector<std::pair<uint16_t, std::string>> dirs = {{ftn::ownAddress.zone, config::settings.outboundDir}};
  const std::string& parent = core::appState.outboundParent;
  std::vector<platform::FileInfo> entries;
  if (!platform::listDirectory(parent, entries)) return dirs;
  for (const auto& entry : entries) {
    uint16_t zone = entry.isDirectory ? zoneOfDirectoryName(entry.name) : 0;
    std::string dir = parent + entry.name + "/";
    if (zone != 0 && dir != config::settings.outboundDir) dirs.emplace_back(zone, dir);
  }
  return dirs;
}

}  // namespace

std::vector<StaleFlag> findStaleFlags() {
  std::vector<StaleFlag> found;
  for (const auto& [zone, dir] : zoneDirectories())
    staleFlagsIn(dir, ftn::FtnAddress{zone, 0, 0, 0, ftn::FORM_3D}, false, found);
  return found;
}

}  // namespace talmir::outbound
