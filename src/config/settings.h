// Every value read from the configuration file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "charset/codepages.h"

namespace talmir::config {

struct TriggerDef {
  std::string semaphoreFile;  // up to 255: its appearance fires the trigger
  std::string command;        // up to 255: the command line then run
};

struct RemapEntry {
  std::string from;  // up to 100
  std::string to;    // up to 100
};

struct MacroDef {
  std::string name;         // up to 10
  std::string description;  // up to 40
};

constexpr size_t MACRO_NAME_MAX = 10;
constexpr size_t MACRO_DESCRIPTION_MAX = 40;

// One mailer line as the configuration names it.
struct PipeDef {
  std::string pipeName;     // up to 80
  std::string logFile;      // up to 255
  std::string description;  // up to 40
  int16_t lineNumber = 0;
};

constexpr size_t PIPE_NAME_MAX = 80;
constexpr size_t LINE_LOG_FILE_MAX = 255;
constexpr size_t LINE_DESCRIPTION_MAX = 40;

// A "color" line: the set's name as written and its values in order; the
// screen decides which sets exist and how many values each takes.
struct ColourSetting {
  std::string setName;
  std::vector<uint8_t> values;
};

// An "archiver" or "unarchiver" line: the archiver's name and its new command.
struct ArchiverCommand {
  std::string archiver;
  bool pack = false;
  std::string command;  // up to 200
};

constexpr size_t ARCHIVER_COMMAND_MAX = 200;

constexpr size_t BINKD_LOG_MAX = 255;
constexpr size_t FAST_SELECT_MAX = 30;
constexpr size_t REMAP_MAX = 10;

// The mailer that sends the outbound: what it sends and where it counts its calls.
enum class Mailer { BINKD, IFCICO, OTHER };

// A "nodelistcharset" line: the character set of one domain's nodelist.
struct NodelistCharset {
  std::string domain;
  charset::Charset charset = charset::Charset::CP437;
};

struct Settings {
  std::string outboundDir;     // closing "/"
  std::string ownAddressText;  // up to 19
  std::string rescanFlagFile;
  std::string mailerPidFile;  // up to 255: the mailer gets SIGHUP after each change of the outbound
  uint32_t autoscanMs = 60000;
  uint32_t flagscanMs = 10000;
  uint32_t screenBlankMs = 10000;
  bool screenBlank = false;
  // Idle time after which a box closes as by Escape, 0 for never: menus,
  // lists and dialogs; viewers and editors of mail, history and files.
  uint32_t idleCloseMs = 20000;
  uint32_t viewerIdleCloseMs = 0;
  bool sortOutbound = false;
  int screenModeRows = 0;
  int screenModeCols = 0;
  std::string eventFile;      // up to 190
  std::string costTableFile;  // up to 199
  bool showTime = false;
  bool snoop = false;
  std::string historyPath;              // up to 250; the history file path after start-up
  std::vector<std::string> fastSelect;  // up to 30 texts of 19
  std::string nodelistDir;              // up to 250, closing "/"
  bool nodelistEnabled = false;
  char defaultFlavour = 0;  // 0: none
  bool historyOn = false;
  std::string editor;  // up to 255
  int pipeWindowSize = 60;
  bool monitor = false;
  bool keepClean = false;
  bool always4d = false;
  bool binkleyMode = false;
  Mailer mailer = Mailer::BINKD;
  std::string binkdLog;  // up to 255: binkd's log, followed and read into the history
  // Messages whose kludges name no known character set are read in this one.
  charset::Charset messageCharset = charset::Charset::CP437;
  std::vector<NodelistCharset> nodelistCharsets;

  std::vector<MacroDef> macros;
  std::vector<TriggerDef> triggers;
  std::vector<RemapEntry> remaps;  // up to 10
  std::vector<PipeDef> pipes;
  std::vector<ColourSetting> colours;
  std::vector<ArchiverCommand> archiverCommands;

  // Lines the reader could not use ("Unknown keyword in line 12: outbund"),
  // without a log kind; start-up logs them once.
  std::vector<std::string> readerWarnings;
};

// Set by the application before the file is read: answers whether an
// archiver of that name exists, so that an unknown one is a configuration
// error of its own line. Unset, every name is taken.
struct ReaderHooks {
  std::function<bool(const std::string& name)> archiverKnown;
  // Called with the offending text and the code of a configuration error
  // instead of printing it and shutting down; must not return (the fuzz
  // target's throws).
  std::function<void(const std::string& offending, int code)> configError;
};

extern ReaderHooks readerHooks;

extern Settings settings;

// The flavour's name ("Direct") when the configured mailer never sends mail
// of that flavour letter (either case): such mail stays where it is.
const char* flavourNeverSent(char letter);
const char* mailerName();

// The character set of the named domain's nodelist (ignoring case); CP437
// when no "nodelistcharset" line names it.
charset::Charset nodelistCharsetOf(const std::string& domain);

}  // namespace talmir::config
