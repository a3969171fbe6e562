#include "bundles/work_directory.h"

#include "core/app_state.h"
#include "core/text.h"

namespace talmir::bundles {

namespace {

bool isPacketName(const std::string& name) {
  return name.size() > 3 && core::equalsIgnoringCase(name.substr(name.size() - 3), "pkt");
}

}  // namespace

int openWorkDirectory(const std::string& parent, WorkDirectory& work) {
  std::string base = parent.empty() ? core::appState.startDirectory : parent;
  if (base.empty()) base = platform::currentDirectory();
  work.path = base + WORK_DIRECTORY_NAME + "/";
  const std::string dir = work.path.substr(0, work.path.size() - 1);
  if (!platform::isDirectory(dir)) platform::makeDirectory(dir);
  if (platform::isSymbolicLink(dir) || !platform::isDirectory(dir)) return WORK_UNUSABLE;
  if (!platform::openFile(work.guard, dir, platform::OpenMode::READ)) return WORK_UNUSABLE;
  if (!platform::lockExclusiveNoWait(work.guard)) return WORK_IN_USE;
  return emptyWorkDirectory(work) ? WORK_OK : WORK_UNUSABLE;
}

bool emptyWorkDirectory(const WorkDirectory& work) { return platform::removeDirectoryContents(work.path); }

WorkListing listWorkDirectory(const WorkDirectory& work) {
  WorkListing listing;
  std::vector<platform::FileInfo> entries;
  platform::listDirectory(work.path, entries);
  for (auto& entry : entries) {
    // A link unpacked from an archive could name any file: it is never a packet.
    bool packet = !entry.isDirectory && isPacketName(entry.name) &&
                  platform::isRegularFile(work.path + entry.name) &&
                  !platform::isSymbolicLink(work.path + entry.name);
    if (packet)
      listing.packets.push_back(std::move(entry));
    else
      ++listing.others;
  }
  return listing;
}

}  // namespace talmir::bundles
