#include "bundles/bundle_archive.h"

#include <cstdio>

#include "bundles/archiver_lines.h"
#include "bundles/archivers.h"
#include "bundles/bundle_hooks.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/system_error.h"
#include "platform/file_handle.h"
#include "platform/leftovers.h"

namespace talmir::bundles {

namespace {

// Archiver lines show in the overview panel only on a screen with room for them.
void logShown(std::string text) {
  const bool shown = bundleHooks.archiverLinesShown && bundleHooks.archiverLinesShown();
  if (!shown && !text.empty() && text[0] == '+') text[0] = '-';
  core::writeLog(text);
}

int runLogged(const std::string& line, const char* readyText) {
  logShown("+SPAWN " + line);
  int status = runWaitedLine("SPAWN " + line);
  logShown(readyText);
  return status;
}

// Named after this process, so that the next run can tell a leftover of a
// run that was killed from the work of one still going.
std::string newBundlePathFor(const std::string& bundlePath) {
  char name[24];
  std::snprintf(name, sizeof name, "%08lx%s", long(platform::currentProcessId()) & 0xFFFFFFFFl,
                platform::BUNDLE_REPACK_EXTENSION);
  return bundlePath.substr(0, bundlePath.rfind('/') + 1) + name;
}

// The archiver may fail without saying so: what it made must be a bundle of its kind.
bool madeBundle(const std::string& path, int archiver) {
  auto info = platform::fileInfo(path);
  return info && !info->isDirectory && info->size > 0 && !platform::isSymbolicLink(path) &&
         archiveTypeOf(path) == archiver;
}

bool sameEntry(const platform::EntryStatus& now, const platform::EntryStatus& then) {
  return now.kind == platform::EntryKind::REGULAR && now.sameFileAs(then) && now.size == then.size &&
         now.modifiedSeconds == then.modifiedSeconds && now.modifiedNanoseconds == then.modifiedNanoseconds;
}

bool unchangedSinceUnpacked(const std::string& bundlePath, const WorkDirectory& work) {
  return sameEntry(platform::entryStatus(bundlePath), work.unpacked);
}

}  // namespace

int unpackBundle(const std::string& bundlePath, int archiver, WorkDirectory& work) {
  work.unpacked = platform::entryStatus(bundlePath);
  return runLogged(unpackLine(archivers[archiver], bundlePath, work.path), "+Unarchiver ready");
}

int repackBundle(const std::string& bundlePath, int archiver, const WorkDirectory& work, size_t remaining) {
  if (bundlePath.find('/') == std::string::npos) return REPACK_NO_DIRECTORY;
  if (!unchangedSinceUnpacked(bundlePath, work)) return REPACK_CHANGED;
  if (remaining == 0) {
    if (platform::removeFile(bundlePath)) return REPACK_REMOVED;
    core::noteSystemError(core::systemErrorText("Cannot remove", bundlePath));
    return REPACK_NOT_REPLACED;
  }
  const std::string made = newBundlePathFor(bundlePath);
  // A leftover would be added to, not replaced, by most archivers.
  platform::removeFile(made);
  if (runLogged(packLine(archivers[archiver], made, work.path), "+Archiver ready") != 0) {
    platform::removeFile(made);
    return REPACK_FAILED;
  }
  if (!madeBundle(made, archiver)) {
    platform::removeFile(made);
    return REPACK_NOTHING_MADE;
  }
  // Checked again last: the archiver took its time.
  if (!unchangedSinceUnpacked(bundlePath, work)) {
    platform::removeFile(made);
    return REPACK_CHANGED;
  }
  if (!platform::replaceFile(made, bundlePath)) {
    core::noteSystemError(core::systemErrorText("Cannot rename " + made + " to", bundlePath));
    platform::removeFile(made);
    return REPACK_NOT_REPLACED;
  }
  return REPACK_DONE;
}

}  // namespace talmir::bundles
