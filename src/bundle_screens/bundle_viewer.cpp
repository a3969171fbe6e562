#include "bundle_screens/bundle_viewer.h"

#include <algorithm>
#include <cstdio>

#include "bundles/archivers.h"
#include "bundles/bundle_archive.h"
#include "bundles/work_directory.h"
#include "core/result_codes.h"
#include "core/system_error.h"
#include "outbound/mail_log.h"
#include "packet_screens/packet_viewer.h"
#include "platform/clock.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace talmir::bundles {

namespace {

constexpr const char* BUNDLE_LIST_TITLE =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 FileName "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 Size \xC4\xC4 "
    "Date "
    "\xC4\xC4";

void tell(const char* title, const std::string& text) { ui::messageBox(title, text, 60, 0, ui::MSG_NOTICE); }
bool ask(const std::string& text) {
  return ui::messageBox("Information", text, 60, 0, ui::MSG_QUESTION) == 1;
}

// What one run of the viewer keeps between the list's actions.
struct BundleView {
  std::string path;
  int archiver = -1;
  WorkDirectory work;
  size_t remaining = 0;
  size_t others = 0;               // files in the bundle that are no packets
  std::vector<std::string> names;  // of the packets, row by row
  bool changed = false;
  const ftn::FtnAddress* node = nullptr;
  // What went, logged once the repacked bundle has replaced the old one.
  std::vector<std::string> deletedPackets;
  std::vector<std::string> deletedMessages;
};

std::string rowText(const platform::FileInfo& file) {
  platform::LocalDateTime date = platform::localDateTimeFromEpoch(file.modifiedSeconds);
  char text[120];
  std::snprintf(text, sizeof text, "%-51s %10llu  %02d.%02d.%04d", file.name.c_str(),
                static_cast<unsigned long long>(file.size), date.day, date.month, date.year);
  return text;
}

// ENTER on a packet: the packet viewer; a packet whose messages were all
// deleted leaves the list.
void openBundlePacket(BundleView& view, int index, ui::ListContext& context) {
  const std::string& name = view.names[static_cast<size_t>(index)];
  const std::string path = view.work.path + name;
  packets::DeletedMessages deleted;
  int result = packets::viewPacket(path, &deleted);
  if (result == core::RC_FILE_PROBLEM) tell("WARNING", core::failureText(result));
  if (result != packets::PACKET_CHANGED) return;
  view.changed = true;
  view.deletedMessages.push_back(packets::deletedMessagesText(deleted, name));
  if (platform::pathExists(path)) return;
  context.items->erase(context.items->begin() + index);
  view.names.erase(view.names.begin() + index);
  --context.count;
  --view.remaining;
  context.control |= ui::LIST_CONTROL_REDRAW;
}

ui::ListItems packetRows(BundleView& view, std::vector<platform::FileInfo>& packets) {
  std::sort(packets.begin(), packets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  ui::ListItems rows;
  for (const auto& file : packets) {
    ui::ListItem& row = rows.emplace_back();
    row.text = rowText(file);
    row.type = ui::ENTRY_ACTION;
    row.action = [&view](int index, ui::ListContext& context) { openBundlePacket(view, index, context); };
    view.names.push_back(file.name);
  }
  return rows;
}

void deleteMarkedPackets(BundleView& view, const ui::ListItems& rows) {
  bool any = std::any_of(rows.begin(), rows.end(), [](const ui::ListItem& r) { return (r.marked & 1) != 0; });
  if (!any || !ask(DELETE_PACKETS_QUESTION)) return;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!(rows[i].marked & 1) || !platform::removeFile(view.work.path + view.names[i])) continue;
    --view.remaining;
    view.changed = true;
    view.deletedPackets.push_back(view.names[i]);
  }
}

const char* repackMessage(int result) {
  switch (result) {
    case REPACK_FAILED:
      return "External program returned an error";
    case REPACK_NOTHING_MADE:
      return "The archiver made no new bundle, the old one is kept";
    case REPACK_NO_DIRECTORY:
      return "[core_debug, ID=21]";
    case REPACK_NOT_REPLACED:
      return "File does not exist, or other filesystem problem";
    case REPACK_CHANGED:
      return "The bundle was changed or removed meanwhile, it is left as it is";
    default:
      return nullptr;
  }
}

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += (all.empty() ? "" : ", ") + text;
  return all;
}

// Only what reached the outbound: the bundle repacked, or removed.
void logDeletions(const BundleView& view, int repacked) {
  if (!view.node) return;
  std::string bundle = view.path.substr(view.path.find_last_of('/') + 1);
  if (repacked == REPACK_REMOVED) {
    outbound::logMailChange("Deleted", *view.node, " bundle", bundle + " (no packet left)");
    return;
  }
  if (repacked != REPACK_DONE) return;
  if (!view.deletedPackets.empty())
    outbound::logMailChange("Deleted", *view.node, " packets from " + bundle, joined(view.deletedPackets));
  if (!view.deletedMessages.empty())
    outbound::logMailChange("Deleted", *view.node, " messages from " + bundle, joined(view.deletedMessages));
}

void repack(BundleView& view) {
  if (!view.changed || !ask(REARCHIVE_QUESTION)) return;
  if (view.others != 0) {
    tell("WARNING", "The bundle holds other files than packets, it is not re-archived");
    return;
  }
  if (view.remaining == 0) tell("Information", "No more packets found, archive will be deleted");
  int repacked = repackBundle(view.path, view.archiver, view.work, view.remaining);
  logDeletions(view, repacked);
  if (repacked == REPACK_NOT_REPLACED) tell("WARNING", core::failureText(core::RC_FILE_PROBLEM));
  else if (const char* text = repackMessage(repacked)) tell("WARNING", text);
}

// The list of the unpacked packets, and what the operator did with them.
void showPackets(BundleView& view) {
  WorkListing listing = listWorkDirectory(view.work);
  view.others = listing.others;
  view.remaining = listing.packets.size();
  if (listing.packets.empty()) {
    tell("Information", "No packets found");
    return;
  }
  ui::ListItems rows = packetRows(view, listing.packets);
  ui::selectFromList(rows, 1, 1, 15, ui::FILE_COLOURS,
                     ui::LIST_TITLE | ui::LIST_CENTRE | ui::LIST_MARKING | ui::LIST_PLAIN_TEXT | ui::LIST_VIEWER,
                     BUNDLE_LIST_TITLE, BUNDLE_LIST_STATUS_TEXT);
  deleteMarkedPackets(view, rows);
  repack(view);
}

}  // namespace

void viewBundle(const std::string& path, const ftn::FtnAddress* node) {
  BundleView view;
  view.node = node;
  view.path = !path.empty() && path[0] == '/' ? path : platform::currentDirectory() + path;
  int opened = openWorkDirectory("", view.work);
  if (opened != WORK_OK) {
    tell("WARNING", opened == WORK_IN_USE ? "The work directory is in use by another TALMIR"
                                          : "The work directory " + view.work.path + " cannot be used");
    return;
  }
  view.archiver = archiveTypeOf(view.path);
  if (view.archiver < 0) {
    tell("Information", "Could not get the archive type");
    return;
  }
  if (unpackBundle(view.path, view.archiver, view.work) != 0)
    tell("WARNING", "External program returned an error");
  else
    showPackets(view);
  emptyWorkDirectory(view.work);
}

}  // namespace talmir::bundles
