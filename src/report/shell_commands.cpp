#include "report/shell_commands.h"

#include "core/text.h"
#include "history/session_time.h"

namespace talmir::report {

namespace {

constexpr ShellCommandInfo SHELL_COMMANDS[] = {
    {"LIST", ShellCommand::LIST, "[pattern...] [--json]",
     "the nodes with mail: flavours, files, bytes, age, the mailer's state"},
    {"HISTORY", ShellCommand::HISTORY,
     "[--since DATE] [--until DATE] [--node pattern] [--in|--out] [--json|--csv]",
     "the sessions of the history, one a line"},
    {"STATS", ShellCommand::STATS,
     "[--by day|month|node|line] [--since DATE] [--until DATE] [--node pattern] [--in|--out] [--json|--csv]",
     "session totals per group and in all"},
};

struct Option {
  std::string name;   // "--since"
  std::string value;  // of "--since=2026-12-01"
  bool hasValue = false;
};

Option splitOption(const std::string& word) {
  Option option;
  size_t equals = word.find('=');
  option.name = core::toLower(word.substr(0, equals));
  if (equals != std::string::npos) {
    option.value = word.substr(equals + 1);
    option.hasValue = true;
  }
  return option;
}

bool takeValue(const std::vector<std::string>& words, size_t& i, Option& option, std::string& error) {
  if (option.hasValue) return true;
  if (i + 1 >= words.size()) {
    error = option.name + " needs a value";
    return false;
  }
  option.value = words[++i];
  return true;
}

bool readGroup(const std::string& value, GroupBy& by) {
  static const std::pair<const char*, GroupBy> groups[] = {
      {"day", GroupBy::DAY}, {"month", GroupBy::MONTH}, {"node", GroupBy::NODE}, {"line", GroupBy::LINE}};
  for (const auto& [word, group] : groups)
    if (core::equalsIgnoringCase(value, word)) {
      by = group;
      return true;
    }
  return false;
}

// The options that HISTORY and STATS share; false when `option` is none of them.
bool sessionOption(const std::vector<std::string>& words, size_t& i, Option& option, ShellRequest& request,
                   std::string& error, bool& known) {
  known = true;
  history::SessionFilter& filter = request.filter;
  if (option.name == "--in" || option.name == "--out") {
    filter.direction = option.name == "--in" ? 'i' : 'o';
    return true;
  }
  if (option.name == "--since" || option.name == "--until") {
    if (!takeValue(words, i, option, error)) return false;
    bool until = option.name == "--until";
    int day = history::dayKeyOfDate(option.value, until);
    if (day == 0) {
      error = option.name + ": " + option.value + " is no date (YYYY-MM-DD or YYYY-MM)";
      return false;
    }
    (until ? filter.untilDay : filter.sinceDay) = day;
    return true;
  }
  if (option.name == "--node") {
    if (!takeValue(words, i, option, error)) return false;
    filter.nodePatterns.push_back(option.value);
    return true;
  }
  if (option.name == "--by" && request.command == ShellCommand::STATS) {
    if (!takeValue(words, i, option, error)) return false;
    if (!readGroup(option.value, request.by)) {
      error = "--by: " + option.value + " is none of day, month, node, line";
      return false;
    }
    return true;
  }
  if (option.name == "--csv") {
    request.format = OutputFormat::CSV;
    return true;
  }
  known = false;
  return true;
}

}  // namespace

std::span<const ShellCommandInfo> shellCommandTable() { return SHELL_COMMANDS; }

const ShellCommandInfo* findShellCommand(const std::string& word) {
  for (const ShellCommandInfo& info : SHELL_COMMANDS)
    if (core::equalsIgnoringCase(word, info.word)) return &info;
  return nullptr;
}

bool parseShellRequest(ShellCommand command, const std::vector<std::string>& words, ShellRequest& request,
                       std::string& error) {
  request = ShellRequest{};
  request.command = command;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
      if (command != ShellCommand::LIST) {
        error = "unexpected argument: " + word;
        return false;
      }
      request.patterns.push_back(word);
      continue;
    }
    Option option = splitOption(word);
    if (option.name == "--json") {
      request.format = OutputFormat::JSON;
      continue;
    }
    bool known = false;
    if (command != ShellCommand::LIST && !sessionOption(words, i, option, request, error, known))
      return false;
    if (!known) {
      error = "unknown option: " + word;
      return false;
    }
  }
  if (request.filter.sinceDay && request.filter.untilDay &&
      request.filter.sinceDay > request.filter.untilDay) {
    error = "--since lies after --until";
    return false;
  }
  return true;
}

}  // namespace talmir::report
