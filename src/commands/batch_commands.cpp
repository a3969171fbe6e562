#include "commands/batch_commands.h"

#include <cstdio>

#include "commands/batch_parsing.h"
#include "commands/command_hooks.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/shutdown.h"
#include "core/text.h"
#include "outbound/node_entry.h"
#include "outbound/polls.h"
#include "outbound/selections.h"
#include "platform/files.h"

namespace talmir::commands {

namespace {

using Parameters = std::vector<std::string>;  // the words after the command word

void markChanged(core::CommandOrigin origin) { core::appState.outboundChanged[origin] = true; }

bool nodeListEmpty() { return outbound::nodes.empty(); }

void logText(const char* format, const std::string& value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value.c_str());
  core::writeLog(text);
}

int readdress(const Parameters& p, core::CommandOrigin origin) {
  if (nodeListEmpty()) return core::RC_NOTHING_FOUND;
  if (p.size() < 2) return core::RC_TOO_FEW_PARAMETERS;
  auto target = batchAddress(p.back());
  if (!target) return core::RC_BAD_ADDRESS;
  for (size_t i = 0; i + 1 < p.size(); ++i) outbound::readdressMatching(p[i], *target);
  markChanged(origin);
  return core::RC_OK;
}

int change(const Parameters& p, core::CommandOrigin origin) {
  if (nodeListEmpty()) return core::RC_NOTHING_FOUND;
  if (p.size() < 2) return core::RC_TOO_FEW_PARAMETERS;
  char target = p.back()[0];
  if (!isBatchFlavour(target)) return core::RC_BAD_PARAMETER;
  target = core::toUpper(std::string(1, target))[0];
  auto sources = sourceFlavours(p[p.size() - 2]);
  if (!sources) return core::RC_BAD_PARAMETER;
  size_t patternCount = p.size() - 2;
  int count = 0;
  for (char source : *sources) {
    if (patternCount == 0) count += outbound::changeFlavourEveryNode(target, source);
    for (size_t i = 0; i < patternCount; ++i) count += outbound::changeFlavourMatching(p[i], target, source);
  }
  if (count != 0) markChanged(origin);
  return core::RC_OK;
}

int poll(const Parameters& p, core::CommandOrigin origin) {
  if (p.size() < 2) return core::RC_TOO_FEW_PARAMETERS;
  char flavour = p.back()[0];
  if (!isBatchFlavour(flavour)) return core::RC_BAD_PARAMETER;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    auto address = batchAddress(p[i]);
    if (!address) {
      core::writeLog("-POLL: bad adress, skipped");
      continue;
    }
    std::string path = outbound::createPoll(*address, flavour);
    if (path.empty())
      logText("-POLL: could not create the flow file for %s", ftn::formatAddress(*address));
    else
      logText("-%s Created", path);
  }
  markChanged(origin);
  return core::RC_OK;
}

int freeze(const Parameters& p, core::CommandOrigin origin, bool freezing) {
  if (nodeListEmpty()) return core::RC_NOTHING_FOUND;
  if (p.empty()) return core::RC_TOO_FEW_PARAMETERS;
  int count = 0;
  for (const auto& pattern : p) count += outbound::freezeMatching(pattern, freezing);
  if (count != 0) markChanged(origin);
  return core::RC_OK;
}

int remind(const Parameters& p) {
  if (p.empty()) return core::RC_TOO_FEW_PARAMETERS;
  bool on = core::equalsIgnoringCase(p[0], "on");
  if (commandHooks.setMailReminder)
    commandHooks.setMailReminder(on);
  else
    core::writeLog("-REMIND: no mail reminder in this mode");
  return core::RC_OK;
}

int historyCut(const Parameters& p) {
  if (p.empty()) return core::RC_TOO_FEW_PARAMETERS;
  auto amount = historyCutAmount(p[0]);
  if (!amount) return core::RC_BAD_PARAMETER;
  if (!commandHooks.cutHistory) {
    core::writeLog("-HCUT: history maintenance not available");
    return core::RC_OK;
  }
  commandHooks.cutHistory(historyCutByDays(p[0]) ? CUT_BY_DAYS : CUT_BY_SESSIONS, *amount);
  return core::RC_OK;
}

int request(const Parameters& p, core::CommandOrigin origin) {
  if (p.empty()) return core::RC_TOO_FEW_PARAMETERS;
  auto address = batchAddress(p[0]);
  if (!address) return core::RC_BAD_ADDRESS;
  for (size_t i = 1; i < p.size(); ++i) {
    std::string line = requestLine(p[i]);
    if (outbound::appendNodeLine(*address, line, "req", false) != outbound::APPEND_OK)
      logText("-REQUEST: could not write the request for %s", line);
  }
  markChanged(origin);
  return core::RC_OK;
}

int touch(const Parameters& p) {
  std::string path = p.empty() ? std::string() : touchPath(p[0]);
  if (path.empty() || !platform::writeWholeFile(platform::resolvePath(path), ""))
    core::writeLog("+TOUCH: Bad or missing parameter");
  return core::RC_OK;
}

}  // namespace

int executeBatchCommand(const std::vector<std::string>& words, core::CommandOrigin origin) {
  auto word = words.empty() ? std::nullopt : findCommandWord(words[0]);
  if (!word) return core::RC_INVALID_COMMAND;
  Parameters p(words.begin() + 1, words.end());
  switch (*word) {
    case WORD_READRESS:
      return readdress(p, origin);
    case WORD_CHANGE:
      return change(p, origin);
    case WORD_KILL:
      return core::RC_OK;  // a known word without an action
    case WORD_POLL:
      return poll(p, origin);
    case WORD_FREEZE:
      return freeze(p, origin, true);
    case WORD_UNFREEZE:
      return freeze(p, origin, false);
    case WORD_REMIND:
      return remind(p);
    case WORD_HCUT:
      return historyCut(p);
    case WORD_REQUEST:
      return request(p, origin);
    case WORD_EXIT:
      core::shutdown(p.empty() ? 0 : static_cast<int>(core::readNumber(p[0])));
    case WORD_TOUCH:
      return touch(p);
  }
  return core::RC_INVALID_COMMAND;
}

int runBatchCommand(const std::vector<std::string>& words, core::CommandOrigin origin) {
  int code = executeBatchCommand(words, origin);
  if (code != core::RC_OK) {
    core::fatalError(code);
    if (commandHooks.commandFailed) commandHooks.commandFailed(code, origin);
  }
  return code;
}

}  // namespace talmir::commands
