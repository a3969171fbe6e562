// Every value read from the configuration file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmir::config {

struct TriggerDef {
  std::string semaphoreFile;  // up to 255: its appearance fires the trigger
  std::string command;        // up to 255: the command line then run
};

struct RemapEntry {
  std::string from;  // up to 100
  std::string to;    // up to 100
};

constexpr size_t FAST_SELECT_MAX = 30;
constexpr size_t REMAP_MAX = 10;

struct Settings {
  std::string outboundDir;  // closing "/"
  std::string ownAddressText;  // up to 19
  std::string rescanFlagFile;
  std::string logFile;
  uint32_t autoscanMs = 60000;
  uint32_t flagscanMs = 10000;
  uint32_t screenBlankMs = 10000;
  bool screenBlank = false;
  bool sortOutbound = false;
  int screenModeRows = 0;
  int screenModeCols = 0;
  std::string eventFile;      // up to 190
  std::string costTableFile;  // up to 199
  bool showTime = false;
  bool snoop = false;
  std::string historyPath;  // up to 250; the history file path after start-up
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
};

extern Settings settings;

}  // namespace talmir::config
