// talmir-nlc's reading and writing on arbitrary list text: every node and
// point it accepts is found again in the index it writes, at its own line,
// and every sysop it lists is found again in the user list kept inside it.
// The check of a whole list passes the text under a first line with its
// right CRC, and refuses it with any one byte changed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/compiler.h"
#include "nodelist/index_format.h"
#include "nodelist/index_reader.h"
#include "nodelist/userlist.h"

namespace {

using namespace talmir;
using namespace talmir::nodelist;

// The text made whole: a line end at its end, its CRC on a first line.
void checkWholeness(std::string_view text) {
  (void)listTextFault(text);
  std::string body(listBody(text));
  if (body.empty() || body.back() != '\n') body += '\n';
  char crc[6];
  std::snprintf(crc, sizeof crc, "%05u", unsigned(nodelistCrc(body)));
  const std::string head = std::string(";A fuzzed list : ") + crc + "\r\n";
  if (!listTextFault(head + body).empty()) __builtin_trap();
  if (body.size() < 2) return;
  const size_t at = text.size() % (body.size() - 1);
  const char changed = char(body[at] ^ 0x01);
  if (body[at] == '\n' || changed == '\n' || changed == '\x1A') return;
  body[at] = changed;
  if (listTextFault(head + body).empty()) __builtin_trap();
}

void checkFound(const std::string& index, const ListedNode& n) {
  ftn::FtnAddress address{n.zone, n.net, n.node, n.point, n.isPoint ? ftn::FORM_4D : ftn::FORM_3D};
  IndexHit hit;
  if (!findInIndex(memorySource(index), address, hit) || hit.locator != n.locator || !(hit.shown == address))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A second list (points) after the first form feed.
  const size_t split = text.find('\f');
  std::vector<std::string_view> lists{text.substr(0, split)};
  if (split != std::string_view::npos) lists.push_back(text.substr(split + 1));
  std::vector<ListedNode> listed;
  CompileCounts counts;
  for (size_t i = 0; i < lists.size(); ++i)
    parseNodelist(lists[i], unsigned(i), listed, counts, [](auto...) {});
  sortListed(listed, counts, [](auto...) {});
  if (counts.nodes + counts.points != listed.size()) __builtin_trap();
  checkWholeness(lists.front());
  OwnParts own;
  own.userlist = buildUserlist(listed, "fidonet");
  const std::string index = buildIndex(listed, {"/a/NODELIST.017", "/a/POINTS.017"}, own);
  for (const ListedNode& n : listed) checkFound(index, n);
  // An empty name matches every line of the user list.
  std::set<std::string> sysops;
  const ByteSource whole = memorySource(index);
  OwnPartsFound found;
  if (!readOwnParts(whole, found) || !found.marked || found.userlistSize != own.userlist.size()) __builtin_trap();
  scanUserlist(rangeSource(whole, found.userlistOffset, found.userlistSize), "", own.userlist.size() + 1,
               [&](std::string_view sysop, std::string_view) {
                 sysops.insert(std::string(sysop));
                 return true;
               });
  for (const ListedNode& n : listed) {
    const std::string name = sysopName(n.sysop);
    if (!name.empty() && !sysops.count(name)) __builtin_trap();
  }
  return 0;
}
