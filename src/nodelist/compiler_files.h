// The files of talmir-nlc: the lists it reads (a zipped one is unpacked next
// to the output, since the index must point into plain text), and the index
// and user list it writes.
#pragma once

#include <string>
#include <vector>

#include "nodelist/compiler.h"
#include "platform/mapped_file.h"

namespace talmir::nodelist {

// Unpacked copies of zipped lists: "<base>.nlNN" and "<base>.plNN".
constexpr const char* NODELIST_COPY_KIND = "nl";
constexpr const char* POINTLIST_COPY_KIND = "pl";

struct OutputNames {
  std::string dir;   // "" for the current directory, else with a closing "/"
  std::string base;  // file name part of the output base
  int day = 0;
  std::string index;
  std::string userlist;
  std::string copies[2];  // where unpacked lists go
};

struct ListText {
  platform::MappedFile file;  // the list as read
  std::string_view text() const { return file.text(); }
  std::string fileName;  // absolute path, as the file table names it
  std::string tempCopy;  // an unpacked list, until it is renamed to its copy
  std::string copy;
};

// The day number modulo 100 from the name's extension ("NODELIST.017" and
// "NODELIST.Z17" give 17); -1 when the extension does not end in two digits.
int dayFromName(const std::string& path);

OutputNames outputNames(const std::string& outputBase, int day);

// Reads a list, unpacking a zip archive into `copyPath`'s temporary name.
// Empty when read, else what went wrong.
std::string readList(const std::string& path, const std::string& copyPath, ListText& list);
// Removes unpacked copies not yet in place.
void discardCopies(const std::vector<ListText>& lists);

// Writes the index and the user list under temporary names and renames them,
// after the unpacked copies, into place. Empty when done, else what went wrong.
std::string writeOutputs(const OutputNames& names, std::vector<ListText>& lists,
                         const std::vector<ListedNode>& listed, const std::string& domain);

// The index, user list and copies of the base for other days: the lookup
// takes the highest number, which after day 365 (or 99) is an old one.
void removeOtherDays(const OutputNames& names);

}  // namespace talmir::nodelist
