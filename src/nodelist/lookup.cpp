#include "nodelist/lookup.h"

#include "config/settings.h"
#include "ftn/domains.h"
#include "nodelist/index_format.h"
#include "nodelist/index_reader.h"
#include "nodelist/node_line.h"
#include "nodelist/numbered_files.h"
#include "platform/file_handle.h"

namespace talmir::nodelist {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool readNodelistLine(const ByteSource& index, uint32_t locator, std::string& line) {
  // A text the index holds itself is read from the file already open: a
  // new index put in place meanwhile has other tables.
  OwnPartsFound own;
  const unsigned fileIndex = locatorFile(locator);
  if (readOwnParts(index, own) && own.marked && fileIndex < 16 && (own.ownTexts >> fileIndex & 1u))
    return readLineAt(index, locatorOffset(locator), line);
  std::string name;
  if (!nodelistFileName(index, locatorFile(locator), name)) return false;
  platform::FileHandle file;
  if (!platform::openFile(file, name, platform::OpenMode::READ)) return false;
  return readLineAt(fileSource(file), locatorOffset(locator), line);
}

}  // namespace

bool isNameText(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos) return colon + 1 < text.size() && isLetter(text[colon + 1]);
  return !text.empty() && isLetter(text[0]);
}

int lookupIndex(const ftn::FtnAddress& address, NodeInfo& info) {
  const std::string path = newestDomainFile(address.zone, INDEX_KIND);
  if (path.empty()) return LOOKUP_NOT_FOUND;
  info.source = SOURCE_INDEX;
  platform::FileHandle file;
  if (!platform::openFile(file, path, platform::OpenMode::READ)) return LOOKUP_NOT_FOUND;
  return lookupInIndex(fileSource(file), address, info);
}

int lookupInIndex(const ByteSource& index, const ftn::FtnAddress& address, NodeInfo& info) {
  info.source = SOURCE_INDEX;
  IndexHit hit;
  std::string line;
  if (!findInIndex(index, address, hit) || !readNodelistLine(index, hit.locator, line))
    return LOOKUP_NOT_FOUND;
  fillFromLine(line, hit.shown, info);
  std::string domain;
  if (ftn::findDomainForZone(address.zone, &domain) >= 0) info.charset = config::nodelistCharsetOf(domain);
  return LOOKUP_FOUND;
}

}  // namespace talmir::nodelist
