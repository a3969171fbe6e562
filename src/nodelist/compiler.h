// talmir-nlc: compiles a FidoNet nodelist, and optionally a point list, into
// the index and the user list that the lookup reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::nodelist {

// One node or point of the lists, where its line is, and its sysop.
// `sysop` points into the list's text, which must outlive the entry.
struct ListedNode {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  bool isPoint = false;
  uint32_t locator = 0;  // file index and line offset
  uint32_t lineNumber = 0;
  std::string_view sysop;  // the field as written
};

// The sysop's name as the user list writes it: blanks for "_" and for
// control characters, which would break its lines; no blanks around it.
std::string sysopName(std::string_view field);

struct CompileCounts {
  size_t zones = 0;
  size_t nets = 0;
  size_t nodes = 0;
  size_t points = 0;
  size_t skipped = 0;  // lines that could not be read, and repeated addresses
};

// Told of every line that is skipped: its file index, line number and why.
using LineReport = std::function<void(unsigned fileIndex, size_t lineNumber, const std::string& why)>;

// Adds the nodes and points of one list (nodelist or point list, as file
// `fileIndex` of the index) to `listed`. Comment lines start with ";"; the
// text ends at a ^Z; lines end in CR LF or LF. `textBase` is where the text
// starts in the file the index names (past the header when it is the index).
void parseNodelist(std::string_view text, unsigned fileIndex, std::vector<ListedNode>& listed,
                   CompileCounts& counts, const LineReport& report, uint32_t textBase = 0);

// The text of a list up to its ^Z, where there is one.
std::string_view listBody(std::string_view text);

// CRC-16 (polynomial 0x1021, starting at 0) as nodelists carry it.
uint16_t nodelistCrc(std::string_view bytes);

// Why a list cannot be the whole list it says it is: its first line ends in
// ": NNNNN", a CRC that the bytes after that line (to the ^Z) do not give, or
// its last line has no line end (a copy cut short). Empty when neither.
std::string listTextFault(std::string_view text);

// Drops every repeated address but its first listing (reported in list
// order), puts the rest in address order (a boss before its points), and
// counts the zones, nets, nodes and points.
void sortListed(std::vector<ListedNode>& listed, CompileCounts& counts, const LineReport& report);

// What the index holds beside its tables: list texts that have no file of
// their own (`texts`, placed right after the header, as parseNodelist was
// told by its `textBase`), the file table entries they stand for, and the
// user list.
struct OwnParts {
  std::string texts;
  unsigned ownTexts = 0;  // bit i: file i is in `texts`
  std::string userlist;
};

// The index: header, file table naming `files`, and the zone, net, node,
// boss and point tables, from the entries as sortListed leaves them.
std::string buildIndex(const std::vector<ListedNode>& listed, const std::vector<std::string>& files,
                       const OwnParts& own = {});

// The user list: for every node and point with a sysop, in address order, its
// surname, a blank, the sysop's name, a comma and the full address
// (followed by "@" and the domain when one is given).
std::string buildUserlist(const std::vector<ListedNode>& listed, std::string_view domain);

// The program: arguments without the program name; the summary goes to out,
// skipped lines and errors to err. Answers the exit code.
int runCompiler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace talmir::nodelist
