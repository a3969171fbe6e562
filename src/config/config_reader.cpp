#include "config/config_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "charset/charset_name.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/shutdown.h"
#include "core/text.h"
#include "ftn/domains.h"
#include "platform/files.h"

namespace talmir::config {

namespace {

constexpr size_t LINE_MAX_CHARS = 254;

// The text of one line after its keyword, with the pieces the argument forms take.
struct Arguments {
  std::string afterKeyword;  // everything after the keyword's blank, marker included

  // rest: leading white space skipped, up to the marker
  std::string rest() const { return skipSpace(afterKeyword.substr(0, afterKeyword.find('|'))); }
  static std::string skipSpace(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? "" : s.substr(i);
  }
};

// Where the reader is in the file, for its messages.
struct ReadingPosition {
  int lineNumber = 0;
  bool lineStarts = true;    // the next raw piece begins a line of the file
  bool inMacroBody = false;  // command lines of a macro block, not settings
};

ReadingPosition position;

constexpr size_t WARNING_TEXT_MAX = 60;

void warn(const char* what, const std::string& line) {
  std::string text = line.substr(0, line.find('|'));
  text = Arguments::skipSpace(text);
  settings.readerWarnings.push_back(std::string(what) + " in line " + std::to_string(position.lineNumber) +
                                    ": " + core::cutText(text, WARNING_TEXT_MAX));
}

[[noreturn]] void configError(const std::string& offending, int code) {
  if (readerHooks.configError) readerHooks.configError(offending, code);
  std::fprintf(stderr, "Config error in line %d: %s: %s\n", position.lineNumber, offending.c_str(),
               core::resultMessage(code));
  std::fflush(stderr);
  core::shutdown(code);
}

// Splits off the next blank-delimited word of `text` (leading white space skipped).
std::string takeWord(std::string& text) {
  text = Arguments::skipSpace(text);
  size_t blank = text.find(' ');
  std::string word = text.substr(0, blank);
  text = blank == std::string::npos ? "" : text.substr(blank);
  return word;
}

bool isYes(const std::string& value) {
  return core::equalsIgnoringCase(value, "Yes") || core::equalsIgnoringCase(value, "on");
}

size_t countOf(const std::string& text, char c) {
  size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}

std::string withClosingSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

uint32_t secondsToMs(const std::string& word, uint32_t whenZero) {
  long seconds = core::readNumber(word);
  return seconds <= 0 ? whenZero : static_cast<uint32_t>(seconds) * 1000u;
}

void readDomain(const std::string& keyword, const Arguments& a) {
  (void)keyword;
  std::string text = a.rest();
  if (countOf(text, ' ') < 3) configError(a.afterKeyword, core::RC_CONFIG_MISSING_PARAMETER);
  ftn::DomainEntry d;
  d.zoneList = core::cutText(takeWord(text), ftn::DOMAIN_ZONELIST_MAX);
  d.name = core::cutText(takeWord(text), ftn::DOMAIN_NAME_MAX);
  d.outboundName = core::cutText(takeWord(text), ftn::DOMAIN_OUTBOUND_MAX);
  d.nodelistName = core::cutText(Arguments{text}.rest(), ftn::DOMAIN_NODELIST_MAX);
  ftn::domains.push_back(d);
}

void readColours(const Arguments& a) {
  std::string text = a.rest();
  ColourSetting setting;
  setting.setName = takeWord(text);
  text = Arguments::skipSpace(text);
  size_t start = 0;
  while (setting.values.size() < 16 && start < text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    setting.values.push_back(static_cast<uint8_t>(std::strtoul(item.c_str(), nullptr, 16)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  settings.colours.push_back(std::move(setting));
}

// "name, rest" as the Macro and trigger lines write it: the name as written.
bool splitAsWritten(const std::string& afterKeyword, std::string& name, std::string& rest) {
  std::string text = afterKeyword.substr(0, afterKeyword.find('|'));
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  name = text.substr(0, comma);
  rest = Arguments::skipSpace(text.substr(comma + 1));
  return true;
}

void readPipeName(const std::string& keyword, const Arguments& a) {
  std::string text = a.rest();
  if (countOf(text, ',') != 3) configError(keyword, core::RC_CONFIG_MISSING_PARAMETER);
  std::string fields[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    size_t comma = text.find(',', start);
    fields[i] = Arguments::skipSpace(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    start = comma + 1;
  }
  PipeDef line;
  line.pipeName = core::cutText(fields[0], PIPE_NAME_MAX);
  line.logFile = core::cutText(fields[1], LINE_LOG_FILE_MAX);
  line.description = core::cutText(fields[2], LINE_DESCRIPTION_MAX);
  line.lineNumber = static_cast<int16_t>(core::readNumber(fields[3]));
  settings.pipes.push_back(line);
}

void readArchiverCommand(const std::string& keyword, const Arguments& a, bool pack) {
  std::string text = Arguments::skipSpace(a.afterKeyword);
  size_t blank = text.find(' ');
  std::string name = text.substr(0, blank);
  bool known = !readerHooks.archiverKnown || readerHooks.archiverKnown(name);
  if (!known || blank == std::string::npos) configError(keyword, core::RC_UNKNOWN_ARCHIVER);
  std::string command = text.substr(blank + 1);
  command = core::cutText(command.substr(0, command.find('|')), ARCHIVER_COMMAND_MAX);
  settings.archiverCommands.push_back({name, pack, command});
}

struct Keyword {
  const char* name;
  bool prefixOnly;  // matched on its own length: any longer word matches too
  std::function<void(const std::string& keyword, const Arguments&)> apply;
};

const std::vector<Keyword>& keywordTable() {
  auto& s = settings;
  auto& state = core::appState;
  auto ownAddress = [&](auto&, auto& a) { s.ownAddressText = core::cutText(a.rest(), 19); };
  static const std::vector<Keyword> table = {
      {"outbound", false, [&](auto&, auto& a) { s.outboundDir = withClosingSlash(a.rest()); }},
      {"adress", false, ownAddress},
      {"address", false, ownAddress},  // the spelling most people type
      {"rescan", false, [&](auto&, auto& a) { s.rescanFlagFile = a.rest(); }},
      {"domain", false, [](auto& k, auto& a) { readDomain(k, a); }},
      {"logfile", false, [](auto&, auto& a) { core::logSettings.file = a.rest(); }},
      {"verbose", false,
       [&](auto&, auto& a) {
         if (state.autoMode) state.verbose = isYes(a.rest());
       }},
      {"autoscan", false, [&](auto&, auto& a) { s.autoscanMs = secondsToMs(a.rest(), 60000); }},
      {"flagscan", false, [&](auto&, auto& a) { s.flagscanMs = secondsToMs(a.rest(), 10000); }},
      {"screenblank", false,
       [&](auto&, auto& a) {
         if (!state.autoMode) return;
         s.screenBlankMs = std::max<uint32_t>(60000, secondsToMs(a.rest(), 0));
         s.screenBlank = true;
       }},
      {"idleclose", false,
       [&](auto&, auto& a) { s.idleCloseMs = s.viewerIdleCloseMs = secondsToMs(a.rest(), 0); }},
      {"sortoutbound", false,
       [&](auto&, auto& a) {
         if (state.autoMode && isYes(a.rest())) s.sortOutbound = true;
       }},
      {"ScreenMode", false,
       [&](auto& k, auto& a) {
         std::string text = a.rest();
         if (countOf(text, ',') != 1) configError(k, core::RC_CONFIG_MISSING_PARAMETER);
         s.screenModeRows = static_cast<int>(core::readNumber(text));
         s.screenModeCols = static_cast<int>(core::readNumber(text.substr(text.find(',') + 1)));
       }},
      {"color", false, [](auto&, auto& a) { readColours(a); }},
      {"Macro", false,
       [](auto& k, auto& a) {
         std::string name, description;
         if (!splitAsWritten(a.afterKeyword, name, description))
           configError(k, core::RC_CONFIG_MISSING_PARAMETER);
         settings.macros.push_back(
             {core::cutText(name, MACRO_NAME_MAX), core::cutText(description, MACRO_DESCRIPTION_MAX)});
       }},
      {"trigger", false,
       [](auto& k, auto& a) {
         std::string file, command;
         if (!splitAsWritten(a.afterKeyword, file, command))
           configError(k, core::RC_CONFIG_MISSING_PARAMETER);
         settings.triggers.push_back({core::cutText(file, 255), core::cutText(command, 255)});
       }},
      {"Eventfile", false, [&](auto&, auto& a) { s.eventFile = core::cutText(a.rest(), 190); }},
      {"CostTable", false, [&](auto&, auto& a) { s.costTableFile = core::cutText(a.rest(), 199); }},
      {"showtime", true, [&](auto&, auto&) { s.showTime = true; }},
      {"snoop", false,
       [&](auto&, auto& a) {
         if (isYes(a.rest())) s.snoop = true;
       }},
      {"PipeName", false, [](auto& k, auto& a) { readPipeName(k, a); }},
      {"Historypath", false,
       [&](auto&, auto& a) {
         std::string dir = core::cutText(a.rest(), 250);
         if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
         s.historyPath = dir;
       }},
      {"FastSelect", false,
       [&](auto&, auto& a) {
         if (s.fastSelect.size() < FAST_SELECT_MAX) s.fastSelect.push_back(core::cutText(a.rest(), 19));
       }},
      {"nlpath", false,
       [&](auto&, auto& a) {
         s.nodelistDir = withClosingSlash(core::cutText(a.rest(), 249));
         s.nodelistEnabled = true;
       }},
      {"flavour", false,
       [&](auto&, auto& a) {
         std::string text = a.rest();
         char c = text.empty() ? 0 : text[0];
         s.defaultFlavour = (c && std::strchr("CNHIDcnhid", c)) ? c : 0;
       }},
      {"history", false,
       [&](auto&, auto& a) {
         if (isYes(a.rest())) s.historyOn = true;
       }},
      {"archiver", false, [](auto& k, auto& a) { readArchiverCommand(k, a, true); }},
      {"unarchiver", false, [](auto& k, auto& a) { readArchiverCommand(k, a, false); }},
      {"Editor", false, [&](auto&, auto& a) { s.editor = core::cutText(a.rest(), 255); }},
      {"Pipewindowsize", false,
       [&](auto&, auto& a) {
         long size = core::readNumber(a.rest());
         s.pipeWindowSize = size >= 11 && size <= 99 ? static_cast<int>(size) : 60;
       }},
      {"Remap", false,
       [&](auto& k, auto& a) {
         std::string text = a.rest();
         if (countOf(text, ',') != 1) configError(k, core::RC_CONFIG_MISSING_PARAMETER);
         if (settings.remaps.size() >= REMAP_MAX) return;
         size_t comma = text.find(',');
         settings.remaps.push_back({core::cutText(text.substr(0, comma), 100),
                                    core::cutText(Arguments::skipSpace(text.substr(comma + 1)), 100)});
       }},
      {"MONITOR", false, [&](auto&, auto& a) { s.monitor = isYes(a.rest()); }},
      {"KeepClean", true, [&](auto&, auto&) { s.keepClean = true; }},
      {"Always4d", true, [&](auto&, auto&) { s.always4d = true; }},
      {"BinkleyMode", true, [&](auto&, auto&) { s.binkleyMode = true; }},
      {"BinkdLog", false, [&](auto&, auto& a) { s.binkdLog = core::cutText(a.rest(), BINKD_LOG_MAX); }},
      {"Mailer", false,
       [&](auto&, auto& a) {
         std::string name = a.rest();
         if (core::equalsIgnoringCase(name, "binkd"))
           s.mailer = Mailer::BINKD;
         else if (core::equalsIgnoringCase(name, "ifcico"))
           s.mailer = Mailer::IFCICO;
         else if (core::equalsIgnoringCase(name, "other"))
           s.mailer = Mailer::OTHER;
         else
           warn("Unknown mailer (binkd, ifcico or other; binkd kept)", "Mailer " + a.afterKeyword);
       }},
      {"MailerPidFile", false, [&](auto&, auto& a) { s.mailerPidFile = core::cutText(a.rest(), 255); }},
      {"charset", false,
       [&](auto&, auto& a) {
         if (auto set = charset::charsetByName(a.rest()))
           s.messageCharset = *set;
         else
           warn("Unknown character set, line ignored", "charset " + a.afterKeyword);
       }},
      {"nodelistcharset", false,
       [&](auto& k, auto& a) {
         std::string text = a.rest();
         std::string domain = takeWord(text);
         if (domain.empty() || Arguments::skipSpace(text).empty())
           configError(k, core::RC_CONFIG_MISSING_PARAMETER);
         if (auto set = charset::charsetByName(Arguments::skipSpace(text)))
           s.nodelistCharsets.push_back({core::cutText(domain, ftn::DOMAIN_NAME_MAX), *set});
         else
           warn("Unknown character set, line ignored", "nodelistcharset " + a.afterKeyword);
       }},
  };
  return table;
}

bool keywordMatches(const Keyword& k, const std::string& word) {
  size_t length = std::strlen(k.name);
  if (k.prefixOnly) return word.size() >= length && core::equalsIgnoringCase(word.substr(0, length), k.name);
  return core::equalsIgnoringCase(word, k.name);
}


// A word that carries the end marker is a keyword written without its value.
bool isKeywordWithoutValue(const std::string& word) {
  if (word.size() < 2 || word.back() != '|') return false;
  const std::string bare = word.substr(0, word.size() - 1);
  for (const auto& k : keywordTable())
    if (keywordMatches(k, bare)) return true;
  return false;
}

void applyLine(const std::string& line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return;
  size_t blank = line.find(' ', start);
  std::string word = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
  Arguments a{blank == std::string::npos ? "" : line.substr(blank + 1)};
  bool known = false;
  for (const auto& k : keywordTable()) {
    if (!keywordMatches(k, word)) continue;
    known = true;
    k.apply(word, a);
  }
  // Lines of a macro body are commands, read when the macro runs.
  if (known || position.inMacroBody) return;
  warn(isKeywordWithoutValue(word) ? "Keyword without value" : "Unknown keyword", line);
}

bool startsWithWord(const std::string& raw, const char* word) {
  size_t length = std::strlen(word);
  return raw.size() >= length && core::equalsIgnoringCase(raw.substr(0, length), word);
}

// Counts the lines of the file (a long line comes in pieces) and follows the
// macro blocks: a header line "Macro name, ..." up to a line "endmacro".
void advancePosition(const std::string& raw) {
  if (position.lineStarts) {
    ++position.lineNumber;
    if (startsWithWord(raw, "endmacro")) position.inMacroBody = false;
  }
  position.lineStarts = !raw.empty() && raw.back() == '\n';
}

void noteMacroHeader(const std::string& raw) {
  if (startsWithWord(raw, "macro") && !startsWithWord(raw, "endmacro")) position.inMacroBody = true;
}

}  // namespace

std::vector<std::string> keywordNames() {
  std::vector<std::string> names;
  for (const auto& k : keywordTable()) names.push_back(k.name);
  return names;
}

bool readRawLine(std::FILE* file, std::string& raw) {
  raw.clear();
  int c = 0;
  while (raw.size() < LINE_MAX_CHARS && (c = std::fgetc(file)) != EOF) {
    raw += static_cast<char>(c);  // a NUL byte is a character like any other
    if (c == '\n') break;
  }
  if (raw.empty()) return false;
  if (raw.back() == '\n' || raw.size() < LINE_MAX_CHARS) return true;
  int next = std::fgetc(file);
  if (next == '\n') raw += '\n';
  if (next == EOF || next == '\n') return true;  // exactly as long as a line may be
  // Longer: skipped whole, never read in pieces that would each act; it
  // still counts as a line (an empty one) for those who number them.
  while (next != EOF && next != '\n') next = std::fgetc(file);
  char text[120];
  std::snprintf(text, sizeof text, "-Line too long, skipped: %.40s...", raw.c_str());
  core::logProblem(text);
  raw = "\n";
  return true;
}

std::string prepareLine(std::string raw) {
  if (raw.empty() || raw[0] == ';' || raw.size() < 3) return "";
  size_t end = raw.find_first_of(";\r\n");
  if (end == std::string::npos) end = raw.size();
  size_t last = end;
  while (last > 0 && raw[last - 1] == ' ') --last;
  return raw.substr(0, last) + '|';
}

std::string findConfiguration() {
  std::string local = platform::findEntryIgnoringCase("", CONFIG_FILE_NAME);
  if (platform::isRegularFile(local)) return local;
  if (core::appState.configFromEnvironment) {
    const std::string& dir = core::appState.configDirectory;
    std::string path = dir + platform::findEntryIgnoringCase(dir, CONFIG_FILE_NAME);
    if (platform::isRegularFile(path)) return path;
  }
  return "";
}

std::FILE* openConfiguration() {
  std::string path = findConfiguration();
  return path.empty() ? nullptr : platform::openRegularFileStream(path);
}

bool readConfiguration() {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openConfiguration(), std::fclose);
  if (!file) return false;
  std::string raw;
  position = ReadingPosition{};
  settings.readerWarnings.clear();
  while (readRawLine(file.get(), raw)) {
    bool header = position.lineStarts;
    advancePosition(raw);
    std::string line = prepareLine(raw);
    if (!line.empty() && !startsWithWord(raw, "endmacro")) applyLine(line);
    if (header) noteMacroHeader(raw);
  }
  return true;
}

}  // namespace talmir::config
