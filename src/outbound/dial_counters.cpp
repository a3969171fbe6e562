#include "outbound/dial_counters.h"

#include <cctype>
#include <string>
#include <vector>

#include "config/settings.h"
#include "core/result_codes.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "outbound/mailer_state.h"
#include "outbound/node_entry.h"
#include "platform/file_handle.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

const char* counterWhat(char which) {
  return which == 'n'   ? " dial counters (no-connect)"
         : which == 'f' ? " dial counters (failed-connect)"
                        : " dial counters (all)";
}

// The counters `which` names: $$0, $$2, or all of $$0-$$9 with the
// mailer's call counters (.try, or ifcico's .sts) and its hold (.hld).
std::vector<std::string> counterNames(const std::string& base, char which) {
  std::vector<std::string> names;
  for (char digit = '0'; digit <= '9'; ++digit)
    if (which == 'a' || (which == 'n' && digit == '0') || (which == 'f' && digit == '2'))
      names.push_back(base + ".$$" + digit);
  if (which == 'a') {
    names.push_back(mailerFileName(base, MailerFile::TRIES));
    names.push_back(mailerFileName(base, MailerFile::HOLD));
  }
  // ifcico keeps no $$0: its count of failed calls in a row is the .sts.
  if (config::settings.mailer == config::Mailer::IFCICO && (which == 'a' || which == 'n'))
    names.push_back(mailerFileName(base, MailerFile::STATUS));
  return names;
}

// The entry as its counters are now: without $$0 the mailer's failed calls count.
void showCountersLeft(NodeEntry& entry, const OutboundLocation& location, const std::string& base,
                      DirectoryCache& cache) {
  if (entryExists(&cache, location.dir, base + ".$$0")) return;
  std::string counter = realEntryName(&cache, location.dir, callCounterName(base));
  entry.tries = failedCalls(location.dir + counter);
  if (!entryExists(&cache, location.dir, mailerFileName(base, MailerFile::HOLD)))
    entry.status.held = false;
}

}  // namespace

int resetDialCounters(NodeEntry& entry, char which) {
  if (outbound::nodes.empty()) return 1;
  which = static_cast<char>(std::tolower(static_cast<unsigned char>(which)));
  if (which != 'n' && which != 'f' && which != 'a') return 4;
  OutboundLocation location = entryDirFor(entry);
  if (!location.ok()) return 1;
  DirectoryCache cache;
  BusyHold hold;
  if (int rc = holdBusy(location, &cache, hold); rc != core::RC_OK) {
    logNodeSkipped(addressOf(entry), rc);
    return rc;
  }
  std::string base = entry.fileName.empty() ? location.baseName : baseOf(entry.fileName);
  int removed = 0;
  for (const auto& counter : counterNames(base, which)) {
    std::string name = realEntryName(&cache, location.dir, counter);
    if (platform::entryStatus(location.dir + name).kind != platform::EntryKind::REGULAR) continue;
    if (removeOutboundFile(&cache, location.dir + name)) ++removed;
  }
  if (removed > 0) logMailChange("Cleared", addressOf(entry), counterWhat(which), filesText(removed));
  showCountersLeft(entry, location, base, cache);
  return which == 'a' || removed > 0 ? 0 : 1;
}

uint16_t readDialCounter(const std::string& path) {
  platform::FileHandle file;
  unsigned char bytes[2] = {0, 0};
  size_t got = 0;
  if (!platform::openRegularForReading(file, path) || !platform::readAt(file, 0, bytes, 2, got) || got != 2)
    return 0;
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace talmir::outbound
