// The small grammars of batch command parameters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ftn/address.h"

namespace talmir::commands {

enum BatchCommandWord : int {
  WORD_READRESS,
  WORD_CHANGE,
  WORD_KILL,
  WORD_POLL,
  WORD_FREEZE,
  WORD_UNFREEZE,
  WORD_REMIND,
  WORD_HCUT,
  WORD_REQUEST,
  WORD_EXIT,
  WORD_TOUCH,
  WORD_BINKDLOG,
  WORD_SEND,
  WORD_CLEARFLAGS,
};

struct BatchCommandInfo {
  const char* word;
  BatchCommandWord id;
  const char* parameters;  // as the usage text shows them
  const char* summary;     // one line for the usage text
};

// Every command word, in the order in which they are tested.
std::span<const BatchCommandInfo> batchCommandTable();

// The command word, compared ignoring case (READDRESS is READRESS); nothing
// when it is none.
std::optional<BatchCommandWord> findCommandWord(std::string_view word);

// A node address parameter, parsed without defaults; nothing when it is not
// a whole, valid address (ftn::parseAddressText): 2:313, 2:450/70000, foo
// and 2:450/2;x name no node.
std::optional<ftn::FtnAddress> batchAddress(std::string_view text);

// C, N, H, I, D in either case.
bool isBatchFlavour(char letter);

// The letters of a CHANGE source list ("H,D" or "*"), upper-cased, in list
// order: the first character of each comma-separated item, items starting
// with anything else passed over, a blank ending the list. Nothing when the
// list's own first character is no flavour and no "*".
std::optional<std::string> sourceFlavours(std::string_view list);

// A REQUEST parameter as its request line: an "_" right before the first "!"
// becomes a blank (file name and password given as one word).
std::string requestLine(std::string_view parameter);

// The HCUT amount (the number at the start); nothing when it is not above 0.
std::optional<unsigned> historyCutAmount(std::string_view parameter);
// True when the HCUT parameter counts days (its last character is D).
bool historyCutByDays(std::string_view parameter);

// The TOUCH parameter without its trailing invisible characters.
std::string touchPath(std::string_view parameter);

// The SEND switch that has the mailer delete the files once sent: -d or -D.
bool isDeleteSwitch(std::string_view parameter);

// A SEND file as the absolute path a flow line names (relative names are
// taken from `currentDir`, closing "/"; "." and ".." are resolved in the
// text). Nothing when the mailer would read the line as another name: a
// control character, or blanks at the end, which it cuts off; a relative
// name when `currentDir` is not absolute.
std::optional<std::string> flowLinePath(std::string_view name, const std::string& currentDir);

}  // namespace talmir::commands
