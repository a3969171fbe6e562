// The log lines that make the log a full record of what happened to the
// mail: every change names the node and what changed, whoever asked for it
// (menus, dialogs, batch commands, macros, schedules, triggers). One form:
// "<Verb> <node> <what>: <count or file>", for example
//   "+Changed 2:450/1 H to C: 2 files", "+Froze 2:450/1: 3 files",
//   "+Readdressed 2:450/1 to 2:450/2: 3 files", "+Killed 2:450/1 all mail: 4 files",
//   "+Polled 2:450/1 C: 01c20001.clo created", "+Requested from 2:450/1: FILES !***",
//   "+Attached to 2:450/1 H: /files/report.txt",
//   "+Cleared 2:450/1 dial counters (no-connect): 1 file",
//   "+Deleted 2:450/1 messages: 2 of 12 in 01c20001.cut",
//   "+Skipped 2:450/1: Node is busy."
#pragma once

#include <string>

#include "ftn/address.h"

namespace talmir::outbound {

// "1 file", "3 files".
std::string filesText(int count);

// Logs "+<verb> <node><what>: <detail>".
void logMailChange(const std::string& verb, const ftn::FtnAddress& node, const std::string& what,
                   const std::string& detail);

// Logs "+Skipped <node>: <message of code>" and notes it for the exit code
// (a busy node as skipped, anything else as a failure).
void logNodeSkipped(const ftn::FtnAddress& node, int code);

// A request line as it may be logged: a password after "!" is not written.
std::string requestLineForLog(const std::string& line);

}  // namespace talmir::outbound
