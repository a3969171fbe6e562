// The configuration reader on arbitrary files: whatever it reads, every
// value stays within its field and every table within its bounds, and a
// configuration error is reported, never anything worse.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "config/config_reader.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "ftn/domains.h"
#include "fuzz_files.h"

namespace {

struct ConfigErrorSeen {};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir;
  static const bool ready = [] {
    if (::chdir(fuzzing::scratchDirectory().c_str()) != 0) std::abort();
    config::readerHooks.configError = [](const std::string&, int code) {
      check(code == 10 || code == 17);
      throw ConfigErrorSeen{};
    };
    config::readerHooks.archiverKnown = [](const std::string& name) { return name == "zip"; };
    return true;
  }();
  (void)ready;
  config::settings = {};
  ftn::domains.clear();
  core::logSettings = {};
  core::appState.autoMode = size % 2 == 0;
  fuzzing::writeBytes("talmir.cfg", std::string(reinterpret_cast<const char*>(data), size));
  try {
    check(config::readConfiguration());
  } catch (const ConfigErrorSeen&) {
    return 0;
  }
  const auto& s = config::settings;
  check(s.ownAddressText.size() <= 19 && s.eventFile.size() <= 190 && s.costTableFile.size() <= 199);
  check(s.historyPath.size() <= 250 && s.nodelistDir.size() <= 250 && s.editor.size() <= 255);
  check(s.fastSelect.size() <= 30 && s.remaps.size() <= 10);
  check(s.pipeWindowSize >= 11 && s.pipeWindowSize <= 99);
  check(s.autoscanMs > 0 && s.flagscanMs > 0);
  check(!s.screenBlank || s.screenBlankMs >= 60000);
  for (const auto& trigger : s.triggers) check(trigger.command.find('\n') == std::string::npos);
  return 0;
}
