// The files of talmir-nlc: the lists it reads (a zipped one is unpacked and
// kept inside the index, since the index must point into plain text), and
// the index and user list it writes.
#pragma once

#include <string>
#include <vector>

#include "nodelist/compiler.h"
#include "platform/mapped_file.h"

namespace talmir::nodelist {

// Where a zipped list is unpacked while it is read: "<base>.nlNN.tmp<pid>"
// and "<base>.plNN.tmp<pid>". Earlier versions kept such copies without the
// temporary end beside the index; they are removed.
constexpr const char* NODELIST_COPY_KIND = "nl";
constexpr const char* POINTLIST_COPY_KIND = "pl";

struct OutputNames {
  std::string dir;   // "" for the current directory, else with a closing "/"
  std::string base;  // file name part of the output base
  int day = 0;
  std::string index;
  std::string userlist;
  std::string copies[2];  // what unpacked lists are named after
};

struct ListText {
  platform::MappedFile file;  // the list as read
  std::string_view text() const { return file.text(); }
  std::string fileName;  // absolute path, as the file table names it
  bool unpacked = false;  // from a zip archive: the index keeps the text
};

// The day number modulo 100 from the name's extension ("NODELIST.017" and
// "NODELIST.Z17" give 17); -1 when the extension does not end in two digits.
int dayFromName(const std::string& path);

OutputNames outputNames(const std::string& outputBase, int day);

// Removes the temporary files of earlier runs for this base whose process is
// gone; answers their names.
std::vector<std::string> removeDeadRunsFiles(const OutputNames& names);

// Reads a list, unpacking a zip archive under `copyPath`'s temporary name,
// which is gone again when this returns. Empty when read, else what went wrong.
std::string readList(const std::string& path, const std::string& copyPath, ListText& list);

// Unpacked texts go into the index, after its header: names their file
// table entries after the index and answers where each text starts there
// (0 for a list that keeps its own file).
std::vector<uint32_t> placeOwnTexts(const OutputNames& names, std::vector<ListText>& lists, OwnParts& own);

// Writes the index (the commit: one rename makes the new lists, tables and
// user list visible together) and then the user list's own file, each under
// a temporary name first. Empty when done, else what went wrong; on a
// failure before the commit every file of the old compile is as it was.
std::string writeOutputs(const OutputNames& names, const std::vector<ListText>& lists,
                         const std::vector<ListedNode>& listed, const std::string& domain, OwnParts& own);

// The index, user list and copies of the base for other days (the lookup
// takes the highest number, which after day 365, or 99, is an old one), and
// copies of this day, which nothing names any more.
void removeOtherDays(const OutputNames& names);

}  // namespace talmir::nodelist
