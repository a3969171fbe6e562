// Operations that create outbound files: polls, file attaches, file requests.
// Each holds the node's busy flag while it writes (a busy node is refused,
// logged and noted: the mailer would lose a line added while it sends the
// node's files), and logs what it added (outbound/mail_log.h).
#pragma once

#include <string>
#include <vector>

#include "ftn/address.h"

namespace talmir::outbound {

enum AppendResult : int {
  APPEND_OK = 0,
  APPEND_CANNOT_OPEN = -1,   // the node's file could not be written
  APPEND_FILE_MISSING = -2,  // mustExist and the named file cannot be read
  APPEND_BAD_LINE = -3,      // the line is empty or holds a line break or NUL
  APPEND_BUSY = -4,          // the node is busy
};

// Makes the node's flow file of that flavour (N written F) when missing, an
// existing one (in any case) kept as it was; `path` is its full path.
// RC_OK, RC_BAD_PARAMETER (no flavour), RC_BAD_ADDRESS, RC_NODE_BUSY or
// RC_FILE_PROBLEM (logged).
int createPoll(const ftn::FtnAddress& address, char flavour, std::string& path);

// Adds `line` and CR LF to the node's file with this extension (matched
// ignoring case, created lower case), which is written anew and renamed into
// place; creates the node's last directory level. A line the file holds
// already (not yet sent) is not added twice; that counts as done.
int appendNodeLine(const ftn::FtnAddress& address, const std::string& line, const std::string& extension,
                   bool mustExist);

// One appendNodeLine per line into the flow file of the flavour, each named
// file required to exist (a leading "^", "#" or "~" is not part of the name);
// missing ones are skipped. The node's busy flag is held over all lines, so
// that the mailer never sends half of them. Answers how many lines were
// written, or APPEND_BUSY (logged and noted) when the node is busy.
int attachFiles(const ftn::FtnAddress& address, char flavour, const std::vector<std::string>& lines);
// One appendNodeLine per line into the node's request list, as given.
int requestFiles(const ftn::FtnAddress& address, const std::vector<std::string>& lines);

}  // namespace talmir::outbound
