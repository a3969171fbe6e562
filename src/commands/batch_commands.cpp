#include "commands/batch_commands.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "commands/batch_parsing.h"
#include "commands/command_hooks.h"
#include "config/settings.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/shutdown.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/mail_log.h"
#include "outbound/node_entry.h"
#include "outbound/operations.h"
#include "outbound/polls.h"
#include "outbound/selections.h"
#include "outbound/stale_flags.h"
#include "platform/file_handle.h"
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

// A pattern no address can match is a mistake, never "nothing to do": it is
// logged as a problem (so standard error has it in batch mode), the run ends
// with 3, and the command goes on with its other patterns.
bool usablePattern(const std::string& pattern, const char* command) {
  if (ftn::isUsablePattern(pattern)) return true;
  char text[200];
  std::snprintf(text, sizeof text, "-%s: bad pattern: %.80s", command, pattern.c_str());
  core::logProblem(text);
  core::noteFailure(core::RC_BAD_ADDRESS);
  return false;
}

void logProblemText(const char* format, const std::string& value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value.c_str());
  core::logProblem(text);
}

int readdress(const Parameters& p, core::CommandOrigin origin) {
  if (nodeListEmpty()) return core::RC_NOTHING_FOUND;
  if (p.size() < 2) return core::RC_TOO_FEW_PARAMETERS;
  auto target = batchAddress(p.back());
  if (!target) return core::RC_BAD_ADDRESS;
  for (size_t i = 0; i + 1 < p.size(); ++i)
    if (usablePattern(p[i], "READRESS")) outbound::readdressMatching(p[i], *target);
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
  // Done as asked, but mail the mailer never sends would wait unseen.
  if (const char* unsent = config::flavourNeverSent(target))
    core::logProblem("!WARNING: " + std::string(config::mailerName()) + " never sends " + unsent +
                   " mail: CHANGE to " + std::string(1, target) + " leaves it unsent");
  int count = 0;
  for (char source : *sources) {
    if (patternCount == 0) count += outbound::changeFlavourEveryNode(target, source);
    for (size_t i = 0; i < patternCount; ++i)
      if (source == (*sources)[0] ? usablePattern(p[i], "CHANGE") : ftn::isUsablePattern(p[i]))
        count += outbound::changeFlavourMatching(p[i], target, source);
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
      logProblemText("-POLL: bad adress, skipped: %.80s", p[i]);
      core::noteFailure(core::RC_BAD_ADDRESS);
      continue;
    }
    std::string path;
    int rc = outbound::createPoll(*address, flavour, path);
    if (rc == core::RC_OK) {
      logText("-%s Created", path);
    } else if (rc != core::RC_NODE_BUSY) {  // a busy node is logged by the poll itself
      logProblemText("-POLL: could not create the flow file for %s", ftn::formatAddress(*address));
      core::noteFailure(rc);
    }
  }
  markChanged(origin);
  return core::RC_OK;
}

// KILL pattern... ALL|MAIL|REQUESTS: the kind word is required, so that a
// KILL without one (as older scripts write it) kills nothing.
int kill(const Parameters& p, core::CommandOrigin origin) {
  static const std::pair<const char*, int> kinds[] = {
      {"ALL", outbound::KILL_ALL}, {"MAIL", outbound::KILL_MAIL}, {"REQUESTS", outbound::KILL_REQUESTS}};
  if (p.size() < 2) {
    core::logProblem("-KILL: nothing killed (KILL pattern... ALL, MAIL or REQUESTS)");
    return core::RC_OK;
  }
  int kind = -1;
  for (const auto& [word, value] : kinds)
    if (core::equalsIgnoringCase(p.back(), word)) kind = value;
  if (kind < 0) return core::RC_BAD_PARAMETER;
  if (nodeListEmpty()) return core::RC_NOTHING_FOUND;
  int count = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i)
    if (usablePattern(p[i], "KILL")) count += outbound::killMatching(p[i], kind);
  if (count != 0) markChanged(origin);
  return core::RC_OK;
}

int freeze(const Parameters& p, core::CommandOrigin origin, bool freezing) {
  if (nodeListEmpty()) return core::RC_NOTHING_FOUND;
  if (p.empty()) return core::RC_TOO_FEW_PARAMETERS;
  int count = 0;
  for (const auto& pattern : p)
    if (usablePattern(pattern, freezing ? "FREEZE" : "UNFREEZE")) count += outbound::freezeMatching(pattern, freezing);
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
    core::logProblem("-HCUT: history maintenance not available");
    return core::RC_OK;
  }
  commandHooks.cutHistory(historyCutByDays(p[0]) ? history::CUT_BY_DAYS : history::CUT_BY_SESSIONS, *amount);
  return core::RC_OK;
}

int request(const Parameters& p, core::CommandOrigin origin) {
  if (p.empty()) return core::RC_TOO_FEW_PARAMETERS;
  auto address = batchAddress(p[0]);
  if (!address) return core::RC_BAD_ADDRESS;
  for (size_t i = 1; i < p.size(); ++i) {
    std::string line = requestLine(p[i]);
    int rc = outbound::appendNodeLine(*address, line, "req", false);
    if (rc == outbound::APPEND_BUSY) break;  // logged and noted; the node stays busy for the other lines
    if (rc != outbound::APPEND_OK) {
      logProblemText("-REQUEST: could not write the request for %s", outbound::requestLineForLog(line));
      core::noteFailure(rc == outbound::APPEND_BAD_LINE ? core::RC_BAD_PARAMETER : core::RC_FILE_PROBLEM);
    }
  }
  markChanged(origin);
  return core::RC_OK;
}

// EXIT [n]: the code is kept within 0-255, what an exit code can carry.
[[noreturn]] void exitProgram(const Parameters& p) {
  long code = p.empty() ? 0 : core::readNumber(p[0]);
  if (code < 0 || code > 255) {
    long used = code < 0 ? 0 : 255;
    char text[96];
    std::snprintf(text, sizeof text, "-EXIT %ld is outside 0-255, ending with %ld", code, used);
    core::logProblem(text);
    code = used;
  }
  core::shutdown(static_cast<int>(code));
}

int touch(const Parameters& p) {
  std::string path = p.empty() ? std::string() : touchPath(p[0]);
  if (path.empty() || !platform::writeWholeFile(platform::resolvePath(path), ""))
    core::logProblem("+TOUCH: Bad or missing parameter");
  return core::RC_OK;
}

// RC_OK for a file the mailer can be given in a flow line.
int sendableFile(const std::optional<std::string>& path) {
  if (!path) return core::RC_BAD_PARAMETER;
  bool readable = platform::isRegularFile(*path) && platform::canOpenForReading(*path);
  return readable ? core::RC_OK : core::RC_FILE_NOT_EXIST;
}

// Every file is checked before any is attached: one that is missing leaves
// nothing half done. `code` is the first problem's.
std::optional<std::vector<std::string>> sendLines(const Parameters& p, size_t first, bool deleteSent,
                                                  int& code) {
  std::vector<std::string> lines;
  const std::string here = platform::currentDirectory();
  for (size_t i = first; i < p.size(); ++i) {
    auto path = flowLinePath(p[i], here);
    int rc = sendableFile(path);
    if (rc == core::RC_OK) {
      lines.push_back((deleteSent ? "^" : "") + *path);
      continue;
    }
    logProblemText(
        rc == core::RC_BAD_PARAMETER ? "-SEND: no flow file can name %.200s" : "-SEND: no such file: %.200s",
        p[i]);
    if (code == core::RC_OK) code = rc;
  }
  if (code != core::RC_OK) return std::nullopt;
  return lines;
}

// SEND address flavour [-d] file...
int sendFiles(const Parameters& p, core::CommandOrigin origin) {
  if (p.size() < 3) return core::RC_TOO_FEW_PARAMETERS;
  auto address = batchAddress(p[0]);
  if (!address) return core::RC_BAD_ADDRESS;
  char flavour = p[1][0];
  if (!isBatchFlavour(flavour)) return core::RC_BAD_PARAMETER;
  const bool deleteSent = isDeleteSwitch(p[2]);
  const size_t first = deleteSent ? 3 : 2;
  if (first >= p.size()) return core::RC_TOO_FEW_PARAMETERS;
  int code = core::RC_OK;
  auto lines = sendLines(p, first, deleteSent, code);
  if (!lines) return code;
  int written = outbound::attachFiles(*address, flavour, *lines);
  if (written >= 0 && written < static_cast<int>(lines->size())) {
    logProblemText("-SEND: not every file could be attached to %s", ftn::formatAddress(*address));
    core::noteFailure(core::RC_FILE_PROBLEM);
  }
  markChanged(origin);
  return core::RC_OK;
}

int binkdLog() {
  if (commandHooks.importBinkdLog) return commandHooks.importBinkdLog();
  core::logProblem("-BINKDLOG: binkd's log cannot be read in this mode");
  return core::RC_OK;
}

// CLEARFLAGS pattern...: a flag whose process is gone makes binkd refuse the
// node's sessions, mail or not. Each removal is logged with its node.
int clearStaleFlags(const Parameters& p, core::CommandOrigin origin) {
  if (p.empty()) return core::RC_TOO_FEW_PARAMETERS;
  int removed = 0;
  for (const auto& stale : outbound::findStaleFlags()) {
    bool matches = std::any_of(p.begin(), p.end(), [&](const std::string& pattern) {
      return ftn::addressMatchesPattern(stale.node, pattern);
    });
    if (!matches) continue;
    if (outbound::removeStaleFlag(stale.node, stale.flag)) {
      ++removed;
    } else if (platform::pathExists(stale.flag.path)) {
      logProblemText("-CLEARFLAGS: %.200s could not be removed", stale.flag.path);
      core::noteFailure(core::RC_FILE_PROBLEM);
    }
  }
  logText("-CLEARFLAGS: %s", std::to_string(removed) + " stale busy flags removed");
  if (removed != 0) markChanged(origin);
  return core::RC_OK;
}

int dispatchCommand(const std::vector<std::string>& words, core::CommandOrigin origin) {
  auto word = words.empty() ? std::nullopt : findCommandWord(words[0]);
  if (!word) return core::RC_INVALID_COMMAND;
  Parameters p(words.begin() + 1, words.end());
  switch (*word) {
    case WORD_READRESS:
      return readdress(p, origin);
    case WORD_CHANGE:
      return change(p, origin);
    case WORD_KILL:
      return kill(p, origin);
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
      exitProgram(p);
    case WORD_TOUCH:
      return touch(p);
    case WORD_BINKDLOG:
      return binkdLog();
    case WORD_SEND:
      return sendFiles(p, origin);
    case WORD_CLEARFLAGS:
      return clearStaleFlags(p, origin);
  }
  return core::RC_INVALID_COMMAND;
}

}  // namespace

int executeBatchCommand(const std::vector<std::string>& words, core::CommandOrigin origin) {
  int code = dispatchCommand(words, origin);
  // What the scan read served this command; the next reads anew.
  outbound::dropScanListings();
  return code;
}

int runBatchCommand(const std::vector<std::string>& words, core::CommandOrigin origin) {
  int code = executeBatchCommand(words, origin);
  if (code != core::RC_OK) {
    core::fatalError(code);
    core::noteFailure(code);
  }
  return code;
}

}  // namespace talmir::commands
