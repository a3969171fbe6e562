// Operations that create outbound files: polls, file attaches, file requests.
#pragma once

#include <string>
#include <vector>

#include "ftn/address.h"

namespace talmir::outbound {

enum AppendResult : int {
  APPEND_OK = 0,
  APPEND_CANNOT_OPEN = -1,   // the node's file could not be opened
  APPEND_FILE_MISSING = -2,  // mustExist and the named file cannot be read
  APPEND_BAD_LINE = -3,      // the line is empty or holds a line break or NUL
};

// Full path of the node's flow file of that flavour (N written F), created
// empty when missing, an existing one (in any case) kept as it was. Empty
// when the letter is no flavour or the file cannot be created.
std::string createPoll(const ftn::FtnAddress& address, char flavour);

// Appends `line` and CR LF to the node's file with this extension (matched
// ignoring case, created lower case); creates the node's last directory level.
int appendNodeLine(const ftn::FtnAddress& address, const std::string& line, const std::string& extension,
                   bool mustExist);

// One appendNodeLine per line into the flow file of the flavour, each named
// file required to exist (a leading "^", "#" or "~" is not part of the name);
// missing ones are skipped. Answers how many lines were written.
int attachFiles(const ftn::FtnAddress& address, char flavour, const std::vector<std::string>& lines);
// One appendNodeLine per line into the node's request list, as given.
int requestFiles(const ftn::FtnAddress& address, const std::vector<std::string>& lines);

}  // namespace talmir::outbound
