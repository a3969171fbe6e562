#include "commands/batch_parsing.h"

#include <climits>
#include <cstring>

#include "core/text.h"

namespace talmir::commands {

namespace {

constexpr const char* COMMAND_WORDS[] = {"READRESS", "CHANGE", "KILL",    "POLL", "FREEZE", "UNFREEZE",
                                         "REMIND",   "HCUT",   "REQUEST", "EXIT", "TOUCH"};

bool isSourceItemStart(char c) { return isBatchFlavour(c) || c == '*'; }

}  // namespace

std::optional<BatchCommandWord> findCommandWord(std::string_view word) {
  for (int i = 0; i < static_cast<int>(std::size(COMMAND_WORDS)); ++i)
    if (core::equalsIgnoringCase(word, COMMAND_WORDS[i])) return static_cast<BatchCommandWord>(i);
  return std::nullopt;
}

std::optional<ftn::FtnAddress> batchAddress(std::string_view text) {
  std::string_view local = text.substr(0, text.find('@'));
  if (local.find(':') != std::string_view::npos && local.find('/') == std::string_view::npos)
    return std::nullopt;
  ftn::FtnAddress address = ftn::parseAddress(text, false);
  if (!ftn::isValidAddress(address)) return std::nullopt;
  return address;
}

bool isBatchFlavour(char letter) { return letter != 0 && std::strchr("CNHIDcnhid", letter); }

std::optional<std::string> sourceFlavours(std::string_view list) {
  if (list.empty() || !isSourceItemStart(list[0])) return std::nullopt;
  list = list.substr(0, list.find(' '));
  std::string letters;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (start < list.size() && isSourceItemStart(list[start]))
      letters += static_cast<char>(core::toUpper(list.substr(start, 1))[0]);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return letters;
}

std::string requestLine(std::string_view parameter) {
  std::string line(parameter);
  size_t bang = line.find('!');
  if (bang != std::string::npos && bang > 0 && line[bang - 1] == '_') line[bang - 1] = ' ';
  return line;
}

std::optional<unsigned> historyCutAmount(std::string_view parameter) {
  long amount = core::readNumber(parameter);
  if (amount <= 0) return std::nullopt;
  return amount > static_cast<long>(UINT_MAX) ? UINT_MAX : static_cast<unsigned>(amount);
}

bool historyCutByDays(std::string_view parameter) {
  return !parameter.empty() && (parameter.back() == 'D' || parameter.back() == 'd');
}

std::string touchPath(std::string_view parameter) {
  size_t end = parameter.size();
  while (end > 0 && static_cast<unsigned char>(parameter[end - 1]) <= ' ') --end;
  return std::string(parameter.substr(0, end));
}

}  // namespace talmir::commands
