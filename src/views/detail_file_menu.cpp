#include "views/detail_file_menu.h"

#include "bundle_screens/bundle_viewer.h"
#include "bundle_screens/text_file_editor.h"
#include "core/app_state.h"
#include "core/result_codes.h"
#include "core/system_error.h"
#include "core/text.h"
#include "outbound/busy_flags.h"
#include "outbound/file_ops.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "outbound/mailer_state.h"
#include "outbound/operations.h"
#include "packet_screens/packet_viewer.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "views/flow_file_list.h"
#include "views/readdress_dialog.h"

namespace talmir::views {

namespace {

using namespace outbound;

constexpr int TEXT_CLASSES = CLASS_FLOW | CLASS_REQUEST | CLASS_FROZEN_FLOW | CLASS_FROZEN_REQUEST;

void tell(const std::string& text) { ui::messageBox("Information", text, 50, 0, ui::MSG_NOTICE); }
void notPossible() { tell(core::resultMessage(core::RC_NOT_POSSIBLE)); }
bool ask(const char* text) { return ui::messageBox("WARNING", text, 40, 0, ui::MSG_QUESTION) == 1; }

ui::ListItem entry(const char* text, uint8_t key) { return ui::ListItem{text, key}; }
ui::ListItem separator() { return ui::ListItem{"-", ui::SEPARATOR_KEY}; }

ui::ListItems& fileMenu() {
  // clang-format off
  static ui::ListItems menu = {
      entry("&View", 'v'),
      entry("&Edit", 'e'),
      separator(),
      entry("&Crash", 'c'),
      entry("&Hold", 'h'),
      entry("&Immediate", 'i'),
      entry("&Direct", 'd'),
      entry("&Normal", 'n'),
      separator(),
      entry("&Freeze", 'f'),
      entry("Unfree&ze", 'z'),
      separator(),
      entry("&Readdress", 'r'),
      entry("Dele&te", 't'),
  };
  // clang-format on
  return menu;
}

// A merge answers below 0 when nothing was moved; what was is logged with the node.
bool moved(int mergeResult, const char* verb, const DetailNode& node, const std::string& what,
           const std::string& name) {
  if (mergeResult < 0) {
    tell(core::failureText(core::RC_FILE_PROBLEM));
    return false;
  }
  logMailChange(verb, node.address, what, name);
  return true;
}

bool changeFlavourOf(const DetailNode& node, const std::string& name, char letter) {
  if ((classifyOutboundFile(name) & (CLASS_FLOW | CLASS_PACKET)) == 0) {
    notPossible();
    return false;
  }
  std::string renamed = setFlavourInName(name, letter);
  if (core::equalsIgnoringCase(renamed, name)) return false;
  std::string what = std::string(" ") + flavourOfFile(name) + " to " + flavourOfFile(renamed);
  if (!moved(moveOrMergeFile(node.dir + name, node.dir + renamed), "Changed", node, what, name)) return false;
  // Crash mail is meant to go now: the mailer's hold of the node's calls ends.
  if (flavourOfFile(renamed) == 'C')
    liftHold(node.address, OutboundLocation{node.dir, baseOf(name)}, nullptr);
  return true;
}

bool readdressFile(const DetailNode& node, const std::string& name) {
  ftn::FtnAddress target;
  bool changed = false;
  if (askReaddress(target) != 0) {
    BusyHold targetHold;
    const OutboundLocation to = outboundDirFor(target);
    // The file would move onto itself.
    if (to.ok() && core::equalsIgnoringCase(to.dir, node.dir) && core::equalsIgnoringCase(to.baseName, baseOf(name)))
      ui::messageBox("WARNING", core::resultMessage(core::RC_IDENTICAL_ADDRESSES), 50, 0, ui::MSG_NOTICE);
    else if (holdBusy(outboundDirFor(target), nullptr, targetHold, false) != core::RC_OK)
      ui::messageBox("WARNING", core::resultMessage(core::RC_NODE_BUSY), 40, 0, ui::MSG_NOTICE);
    else if (ask("Really rename mail packet(s) ?"))
      changed = moved(moveFileToAddress(name, node.address, target), "Readdressed", node,
                      " to " + ftn::formatAddress(target), name);
  }
  if (ui::isOpen(ui::screen.infoWindow)) ui::closeWindow(ui::screen.infoWindow);
  return changed;
}

bool deleteFile(const DetailNode& node, const std::string& name) {
  if (!ask("Really delete this entry ?")) return false;
  if (killNodeFile(node.dir, name)) logMailChange("Killed", node.address, " file", name);
  return true;
}

bool freezeOrUnfreeze(const DetailNode& node, const std::string& name, bool freeze) {
  int wanted = freeze ? CLASS_ANY_UNFROZEN : CLASS_ANY_FROZEN;
  if ((classifyOutboundFile(name) & wanted) == 0) {
    notPossible();
    return false;
  }
  return moved(freeze ? freezeFile(name, node.dir + name) : unfreezeFile(name, node.dir + name),
               freeze ? "Froze" : "Unfroze", node, "", name);
}

bool viewFile(const DetailNode& node, const std::string& name) {
  const std::string path = node.dir + name;
  FileClass cls = classifyOutboundFile(name);
  if (cls & TEXT_CLASSES) {
    showFlowFileList(path, node.address);
  } else if (cls & (CLASS_PACKET | CLASS_FROZEN_PACKET)) {
    packets::DeletedMessages deleted;
    int result = packets::viewPacket(path, &deleted);
    if (result == core::RC_FILE_PROBLEM) tell(core::failureText(result));
    if (result != packets::PACKET_CHANGED) return false;
    logMailChange("Deleted", node.address, " messages", packets::deletedMessagesText(deleted, name));
    return true;
  } else if (cls == CLASS_BUNDLE) {
    bundles::viewBundle(path, &node.address);
  } else {
    notPossible();
    return false;
  }
  return true;  // a bundle may have been repacked
}

bool editFile(const DetailNode& node, const std::string& name) {
  ui::showStatus(bundles::EDIT_STATUS_TEXT);
  if ((classifyOutboundFile(name) & TEXT_CLASSES) == 0) return false;
  const int cols = ui::screen.cols, rows = ui::screen.rows;
  uint32_t result =
      bundles::editTextFile(node.dir + name, {10, 10, cols - 20, rows - 20, 0x47, 0x4E, 0x4F}, false);
  if (result == core::RC_FILE_PROBLEM) tell(core::failureText(result));
  if (result == 0) logMailChange("Edited", node.address, "", name);
  return result == 0;
}

}  // namespace

bool runFileMenu(const DetailNode& node, const std::string& name) {
  ui::ListItems& menu = fileMenu();
  auto place = ui::placePopup(menu);
  char choice = static_cast<char>(
      ui::selectFromList(menu, place.left, place.top, 0, ui::colourSets.context, ui::LIST_MENU, "", ""));
  switch (choice) {
    case 'v':
      return viewFile(node, name);
    case 'e':
      return editFile(node, name);
    case 'c':
    case 'h':
    case 'i':
    case 'd':
    case 'n':
      return changeFlavourOf(node, name, choice);
    case 'f':
    case 'z':
      return freezeOrUnfreeze(node, name, choice == 'f');
    case 'r':
      return readdressFile(node, name);
    case 't':
      return deleteFile(node, name);
    default:
      return false;
  }
}

}  // namespace talmir::views
