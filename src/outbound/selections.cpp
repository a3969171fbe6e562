#include "outbound/selections.h"

#include <cctype>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/file_ops.h"
#include "outbound/flags.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "outbound/operations.h"

namespace talmir::outbound {

namespace {

constexpr const char* BUSY_TEXT = "+Node is busy.";

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

char normalFlavour(char letter) {
  char l = upper(letter);
  return l == 'F' || l == 'O' ? 'N' : l;
}

// Renames every flow file and packet of flavour `from` to flavour `to`; one per file.
int renameFlavourFiles(NodeEntry& entry, char to, char from, DirectoryCache& cache) {
  std::string dir = entryDirFor(entry, &cache).dir;
  int count = 0;
  for (const auto& name : listNodeFiles(entry, &cache)) {
    FileClass cls = classifyOutboundFile(name);
    if ((cls != CLASS_FLOW && cls != CLASS_PACKET) || flavourOfFile(name) != from) continue;
    std::string renamed = setFlavourInName(name, to);
    if (core::equalsIgnoringCase(renamed, name)) continue;
    if (moveOrMergeFile(dir + name, dir + renamed, &cache) > 0) ++count;
  }
  return count;
}

int changeOneNode(NodeEntry& entry, char to, char from, DirectoryCache& cache) {
  if (isBusy(entry, &cache)) {
    core::writeLog(BUSY_TEXT);
    return 0;
  }
  if (from == '*') return changeFlavour(entry, to, &cache) == core::RC_OK ? 1 : 0;
  return renameFlavourFiles(entry, to, from, cache);
}

int changeNodes(const std::string* pattern, char newLetter, char oldLetter) {
  if (!isFlavourLetter(newLetter) || (oldLetter != '*' && !isFlavourLetter(oldLetter))) return 0;
  char to = normalFlavour(newLetter);
  char from = oldLetter == '*' ? '*' : normalFlavour(oldLetter);
  DirectoryCache cache;
  int count = 0;
  for (auto& entry : outbound::nodes)
    if (!pattern || ftn::addressMatchesPattern(addressOf(entry), *pattern))
      count += changeOneNode(entry, to, from, cache);
  return count;
}

}  // namespace

int changeFlavourMatching(const std::string& pattern, char newLetter, char oldLetter) {
  return changeNodes(&pattern, newLetter, oldLetter);
}

int changeFlavourEveryNode(char newLetter, char oldLetter) {
  return changeNodes(nullptr, newLetter, oldLetter);
}

int freezeMatching(const std::string& pattern, bool freeze) {
  DirectoryCache cache;
  int count = 0;
  for (auto& entry : outbound::nodes) {
    if (!ftn::addressMatchesPattern(addressOf(entry), pattern)) continue;
    if (isBusy(entry, &cache)) {
      core::writeLog(BUSY_TEXT);
      continue;
    }
    int result = freeze ? freezeNode(entry, &cache) : unfreezeNode(entry, &cache);
    if (result == 0) ++count;
  }
  return count;
}

int readdressMatching(const std::string& pattern, const ftn::FtnAddress& target) {
  DirectoryCache cache;
  int count = 0;
  size_t i = 0;
  while (i < outbound::nodes.size()) {
    NodeEntry& entry = outbound::nodes[i];
    if (!ftn::addressMatchesPattern(addressOf(entry), pattern)) {
      ++i;
      continue;
    }
    core::writeLog("-Readdressing " + ftn::formatAddress(addressOf(entry)) + " to " +
                   ftn::formatAddress(target));
    size_t before = outbound::nodes.size();
    int result = readdressNode(entry, target, i, &cache);
    if (result != core::RC_OK)
      core::writeLog(std::string("+") + core::resultMessage(result));
    else
      ++count;
    // A merged entry left the list: the next one moved into its place.
    if (outbound::nodes.size() == before) ++i;
  }
  return count;
}

}  // namespace talmir::outbound
