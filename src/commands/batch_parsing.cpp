#include "commands/batch_parsing.h"

#include <climits>
#include <cstring>
#include <vector>

#include "core/text.h"

namespace talmir::commands {

namespace {

constexpr BatchCommandInfo COMMANDS[] = {
    {"READRESS", WORD_READRESS, "pattern... address", "readdress the matching nodes; also READDRESS"},
    {"CHANGE", WORD_CHANGE, "[pattern...] from to", "change flavours, e.g. N H or H,D C or * N"},
    {"KILL", WORD_KILL, "pattern... ALL|MAIL|REQUESTS",
     "kill the mail, the requests or both of the matching nodes"},
    {"POLL", WORD_POLL, "address... flavour", "create a poll of that flavour for each address"},
    {"FREEZE", WORD_FREEZE, "pattern...", "freeze the mail of the matching nodes"},
    {"UNFREEZE", WORD_UNFREEZE, "pattern...", "unfreeze the mail of the matching nodes"},
    {"REMIND", WORD_REMIND, "on|off", "switch the blinking mail reminder"},
    {"HCUT", WORD_HCUT, "count[D]", "cut the history to count sessions (or days)"},
    {"REQUEST", WORD_REQUEST, "address file...", "request files from a node"},
    {"EXIT", WORD_EXIT, "[code]", "end the program with that exit code"},
    {"TOUCH", WORD_TOUCH, "file", "create a file, or empty it"},
    {"BINKDLOG", WORD_BINKDLOG, "", "record binkd's sessions since the last reading (BinkdLog)"},
    {"SEND", WORD_SEND, "address flavour [-d] file...", "attach files to a node; -d: delete each once sent"},
    {"CLEARFLAGS", WORD_CLEARFLAGS, "pattern...",
     "remove the busy flags (.bsy, .csy) of matching nodes whose process is gone"},
};
// Also accepted: the spelling a newcomer types first.
constexpr const char* READDRESS_SPELLING = "READDRESS";

bool isSourceItemStart(char c) { return isBatchFlavour(c) || c == '*'; }

}  // namespace

std::span<const BatchCommandInfo> batchCommandTable() { return COMMANDS; }

std::optional<BatchCommandWord> findCommandWord(std::string_view word) {
  for (const auto& command : COMMANDS)
    if (core::equalsIgnoringCase(word, command.word)) return command.id;
  if (core::equalsIgnoringCase(word, READDRESS_SPELLING)) return WORD_READRESS;
  return std::nullopt;
}

std::optional<ftn::FtnAddress> batchAddress(std::string_view text) {
  return ftn::parseAddressText(text, false);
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

bool isDeleteSwitch(std::string_view parameter) { return parameter == "-d" || parameter == "-D"; }

namespace {

// "/a/./b//c" is "/a/b/c". ".." stays: above a symlinked directory it leads
// where the kernel says, not where the text seems to.
std::string withoutDotParts(const std::string& path) {
  std::string result;
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    result.push_back('/');
    result.append(part);
  }
  return result.empty() ? "/" : result;
}

}  // namespace

std::optional<std::string> flowLinePath(std::string_view name, const std::string& currentDir) {
  if (name.empty() || name.back() == ' ' || name.back() == '\t') return std::nullopt;
  for (char c : name)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) return std::nullopt;
  if (name[0] == '/') return withoutDotParts(std::string(name));
  // Without a known directory a relative name names nothing for sure.
  if (currentDir.empty() || currentDir[0] != '/') return std::nullopt;
  return withoutDotParts(currentDir + std::string(name));
}

}  // namespace talmir::commands
