// The outbound layout on arbitrary domain tables and directory names: the
// scanner reads a zone from a directory name only where new files of that
// zone go, and every zone directory the layout names is read back as its
// zone; a directory never leaves the outbound parent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/text.h"
#include "ftn/address.h"
#include "ftn/domains.h"
#include "fuzz_files.h"
#include "outbound/layout.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Lines "zonelist outboundname" make the domain table; the last line is the
// directory name to read.
std::string_view readDomains(std::string_view text) {
  talmir::ftn::domains.clear();
  size_t end;
  while ((end = text.find('\n')) != std::string_view::npos && talmir::ftn::domains.size() < 6) {
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    size_t blank = line.find(' ');
    std::string zones(line.substr(0, blank));
    std::string name(blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));
    talmir::ftn::domains.push_back({"d", name.substr(0, talmir::ftn::DOMAIN_OUTBOUND_MAX), "n", zones});
  }
  return text;
}

// The last part of a zone directory ("other" of ".../other/").
std::string lastPart(const std::string& dir) {
  std::string trimmed = dir.substr(0, dir.size() - 1);
  return trimmed.substr(trimmed.rfind('/') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir;
  static const std::string parent = fuzzing::scratchDirectory();
  config::settings.outboundDir = parent + "out/";
  core::appState.outboundParent = parent;
  ftn::ownAddress.zone = 2;
  std::string_view name = readDomains(std::string_view(reinterpret_cast<const char*>(data), size));

  if (uint16_t zone = outbound::zoneOfDirectoryName(name); zone != 0) {
    std::string dir = outbound::outboundDirFor({zone, 1, 1, 0, ftn::FORM_3D}).dir;
    check(core::equalsIgnoringCase(dir, parent + std::string(name) + "/"));
  }
  for (uint16_t zone = 1; zone < 40; ++zone) {
    std::string dir = outbound::outboundDirFor({zone, 1, 1, 0, ftn::FORM_3D}).dir;
    if (dir.empty() || zone == ftn::ownAddress.zone) continue;
    check(dir.compare(0, parent.size(), parent) == 0 && lastPart(dir).find('/') == std::string::npos);
    check(lastPart(dir) != "out" && lastPart(dir) != "." && lastPart(dir) != "..");
    check(outbound::zoneOfDirectoryName(lastPart(dir)) == zone);
  }
  return 0;
}
