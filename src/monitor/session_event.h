// What a source of session activity reports, as typed events: the mailer's
// status lines are parsed into them, binkd's log is converted into them, and
// the monitor applies them to a line's session. Names and numbers are data
// here; no event is ever turned into text to be read again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ftn/address.h"
#include "monitor/line_entry.h"

namespace talmir::monitor {

enum class Direction : uint8_t { SEND, RECEIVE };

enum class SessionResult : uint8_t {
  COMPLETE,    // recorded
  FAILED,      // recorded as failed
  NO_CONNECT,  // discarded
  ABORTED,     // discarded
};

struct FileTransfer {
  std::string name;  // as the remote gets or sends it
  uint32_t size = 0;
  uint16_t kind = TRANSFER_FILE;  // TRANSFER_MAIL or TRANSFER_FILE
  bool operator==(const FileTransfer&) const = default;
};

// Begins a session on an idle line; a line in a session ignores it.
struct SessionBegun {
  int32_t state = SESSION_OUTGOING;        // SESSION_OUTGOING or SESSION_INCOMING
  std::optional<ftn::FtnAddress> address;  // the node called
  bool connected = false;                  // the connection is there: its clock starts
  uint32_t speed = 0;
  bool operator==(const SessionBegun&) const = default;
};

struct AddressKnown {
  ftn::FtnAddress address;
  bool operator==(const AddressKnown&) const = default;
};

// The connection is made; on an idle line an outgoing session begins with it.
struct Connected {
  uint32_t speed = 0;
  bool operator==(const Connected&) const = default;
};

struct Dialled {
  std::string number;
  bool operator==(const Dialled&) const = default;
};

struct Secured {
  bool operator==(const Secured&) const = default;
};

// Something went wrong: the session will end as failed.
struct ErrorReported {
  bool operator==(const ErrorReported&) const = default;
};

struct TransferBegun {
  Direction direction = Direction::SEND;
  FileTransfer file;      // an empty name keeps the one the line shows
  std::string localName;  // a file sent, as the sender keeps it; may be empty
  bool operator==(const TransferBegun&) const = default;
};

// Counts `file` when the source names it, else the transfer that began last.
struct TransferEnded {
  Direction direction = Direction::SEND;
  std::optional<FileTransfer> file;
  bool operator==(const TransferEnded&) const = default;
};

struct SessionEnded {
  SessionResult result = SessionResult::COMPLETE;
  std::string duration;  // "MM:SS" as the source gives it; empty when it gives none
  bool operator==(const SessionEnded&) const = default;
};

using SessionEvent = std::variant<SessionBegun, AddressKnown, Connected, Dialled, Secured, ErrorReported,
                                  TransferBegun, TransferEnded, SessionEnded>;

// An event with the kind mark and the time stamp of the line it came from.
struct LineEvent {
  char mark = ' ';
  std::string stamp;  // 15 characters as the source writes them
  SessionEvent event;
  bool operator==(const LineEvent&) const = default;
};

}  // namespace talmir::monitor
