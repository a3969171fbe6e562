#include "outbound/selections.h"

#include <cctype>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "outbound/node_entry.h"
#include "outbound/operations.h"
#include "outbound/scanner.h"
#include "outbound/transaction.h"

namespace talmir::outbound {

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

char normalFlavour(char letter) {
  char l = upper(letter);
  return l == 'F' || l == 'O' ? 'N' : l;
}

// A busy node is logged and noted by the operation itself.
int changeOneNode(NodeEntry& entry, char to, char from, DirectoryCache& cache) {
  if (from == '*') return changeFlavour(entry, to, &cache) == core::RC_OK ? 1 : 0;
  int changed = 0;
  changeFlavourOf(entry, from, to, changed, &cache);
  return changed;
}

int changeNodes(const std::string* pattern, char newLetter, char oldLetter) {
  if (!isFlavourLetter(newLetter) || (oldLetter != '*' && !isFlavourLetter(oldLetter))) return 0;
  char to = normalFlavour(newLetter);
  char from = oldLetter == '*' ? '*' : normalFlavour(oldLetter);
  DirectoryCache cache = takeScanListings();
  KeepFlagRecords keep;
  SettleTogether settle;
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
  DirectoryCache cache = takeScanListings();
  KeepFlagRecords keep;
  SettleTogether settle;
  int count = 0;
  for (auto& entry : outbound::nodes) {
    if (!ftn::addressMatchesPattern(addressOf(entry), pattern)) continue;
    int result = freeze ? freezeNode(entry, &cache) : unfreezeNode(entry, &cache);
    if (result == 0) ++count;
  }
  return count;
}

int readdressMatching(const std::string& pattern, const ftn::FtnAddress& target) {
  DirectoryCache cache = takeScanListings();
  KeepFlagRecords keep;
  SettleTogether settle;
  std::vector<size_t> matching, leftList;
  for (size_t i = 0; i < outbound::nodes.size(); ++i)
    if (ftn::addressMatchesPattern(addressOf(outbound::nodes[i]), pattern)) matching.push_back(i);
  int count = readdressNodes(matching, target, &cache, leftList);
  removeNodeEntries(std::move(leftList));
  return count;
}

int killMatching(const std::string& pattern, int kind) {
  DirectoryCache cache = takeScanListings();
  KeepFlagRecords keep;
  SettleTogether settle;
  int count = 0;
  std::vector<size_t> emptied;
  for (size_t i = 0; i < outbound::nodes.size(); ++i) {
    if (!ftn::addressMatchesPattern(addressOf(outbound::nodes[i]), pattern)) continue;
    bool leftList = false;
    if (killNodeMail(i, kind, &cache, &leftList) == core::RC_OK) ++count;
    if (leftList) emptied.push_back(i);
  }
  removeNodeEntries(std::move(emptied));
  return count;
}

}  // namespace talmir::outbound
