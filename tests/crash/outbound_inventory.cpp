#include "outbound_inventory.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "support/test_support.h"

namespace talmir::crash_test {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Messages of a whole packet; false when it is torn (no header, no end
// marker, or a message cut short).
bool packetItems(const std::string& content, std::vector<std::string>& items) {
  if (content.size() < 60 || content[content.size() - 1] != 0 || content[content.size() - 2] != 0)
    return false;
  std::string body = content.substr(58, content.size() - 60);
  static const std::regex message("M[0-9]{4};");
  for (size_t pos = 0; pos < body.size(); pos += 6) {
    std::string one = body.substr(pos, 6);
    if (!std::regex_match(one, message)) return false;
    items.push_back(one.substr(0, 5));
  }
  return true;
}

std::vector<std::string> lineItems(const std::string& content) {
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) items.push_back("line " + line);
    pos = end + 1;
  }
  return items;
}

// Paths below the root are written from "$ROOT/", so that two fixtures compare alike.
std::string relativeToRoot(std::string content, const std::string& root) {
  for (size_t pos = content.find(root); pos != std::string::npos; pos = content.find(root, pos))
    content.replace(pos, root.size(), "$ROOT/");
  return content;
}

void addFile(Inventory& inv, const std::string& relative, const std::string& content) {
  std::string ext = lower(fs::path(relative).extension().string());
  std::vector<std::string> items;
  if (ext.size() == 4 && (ext.substr(2) == "ut" || ext.substr(2) == "ux")) {
    if (!packetItems(content, items)) inv.torn.push_back(relative);
  } else if (ext.size() == 4 && (ext.substr(2) == "lo" || ext == ".req" || ext == ".rex")) {
    items = lineItems(content);
  } else {
    items.push_back("content " + content);
  }
  std::sort(items.begin(), items.end());
  inv.files[relative] = items;
}

void addWorkFile(Inventory& inv, const fs::path& path, const std::string& relative, const std::string& root) {
  inv.workFiles.push_back(relative);
  if (path.extension() != ".old") return;  // a source put aside: its content waits for the next run
  std::string content = relativeToRoot(testing::readFile(path.string()), root);
  std::vector<std::string> items;
  if (packetItems(content, items) && !items.empty()) {
    inv.putAside.insert(inv.putAside.end(), items.begin(), items.end());
  } else {
    for (auto& item : lineItems(content)) inv.putAside.push_back(item);
  }
}

}  // namespace

std::string fixturePacket(const std::vector<int>& messages) {
  std::string packet(58, 'H');
  for (int id : messages) {
    char text[8];
    std::snprintf(text, sizeof text, "M%04d;", id);
    packet += text;
  }
  return packet + std::string(2, '\0');
}

std::map<std::string, int> Inventory::itemCounts() const {
  std::map<std::string, int> counts;
  for (const auto& [path, items] : files)
    for (const auto& item : items) ++counts[item];
  return counts;
}

Inventory takeInventory(const std::string& root) {
  Inventory inv;
  fs::path out = fs::path(root) / "out";
  if (!fs::exists(out)) return inv;
  for (auto it = fs::recursive_directory_iterator(out); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory()) continue;
    std::string relative = fs::relative(it->path(), root).string();
    std::string name = lower(it->path().filename().string());
    if (relative.find("/.talmir/") != std::string::npos) {
      addWorkFile(inv, it->path(), relative, root);
    } else if (name.ends_with(".bsy") || name.ends_with(".csy")) {
      inv.flags.push_back(relative);
    } else if (name.ends_with(".!lo") || name.ends_with(".!ut")) {
      inv.transients.push_back(relative);
    } else {
      addFile(inv, relative, relativeToRoot(testing::readFile(it->path().string()), root));
    }
  }
  return inv;
}

void writeCrashFixture(const std::string& root) {
  std::string out = root + "out/";
  testing::writeFile(root + "TALMIR.CFG", "outbound " + out + "\nadress 2:450/100\nlogfile " + root +
                                     "talmir.log\nrescan " + root +
                                     "rescan.flg\nBinkleyMode\n"
                                     "domain 1 fidonet out nodelist\n");
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) testing::writeFile(root + "files/" + name + ".txt", name);
  // Node 2:450/1: packets and flow files of two flavours (one path in both),
  // a request list, and a bundle its hold flow file names.
  testing::writeFile(out + "01c20001.hut", fixturePacket({1, 2}));
  testing::writeFile(out + "01c20001.cut", fixturePacket({3}));
  testing::writeFile(out + "01c20001.hlo",
            "^" + root + "files/a.txt\r\n" + root + "files/b.txt\r\n#" + out + "01c20001.su0\r\n");
  testing::writeFile(out + "01c20001.clo", root + "files/b.txt\r\n" + root + "files/c.txt\r\n");
  testing::writeFile(out + "01c20001.req", "FILES\r\n");
  testing::writeFile(out + "01c20001.su0", "BUNDLE1");
  // Node 2:450/2: a frozen packet that freezing joins into.
  testing::writeFile(out + "01c20002.hut", fixturePacket({4}));
  testing::writeFile(out + "01c20002.hux", fixturePacket({8}));
  testing::writeFile(out + "01c20002.flo", root + "files/d.txt\r\n");
  // Node 2:450/3: frozen mail, one packet also unfrozen (unfreezing joins).
  testing::writeFile(out + "01c20003.hux", fixturePacket({5}));
  testing::writeFile(out + "01c20003.hut", fixturePacket({6}));
  testing::writeFile(out + "01c20003.xlo", root + "files/e.txt\r\n");
  testing::writeFile(out + "01c20003.rex", "OLDREQ\r\n");
  // Point 2:450/1.1.
  testing::writeFile(out + "01c20001.pnt/00000001.hut", fixturePacket({7}));
  testing::writeFile(out + "01c20001.pnt/00000001.dlo", root + "files/f.txt\r\n");
}

}  // namespace talmir::crash_test
