// Status flags and sizes of one node entry, shared by the scanner and the
// operations that change an entry after they changed its files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "outbound/node_entry.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

// applyFlavourToStatus with the dial counter's own path given; an empty path
// leaves `tries` as it is.
void applyFlavourAt(NodeEntry& entry, char letter, bool keep, const std::string& counterExtension,
                    const std::string& counterPath);

// Clears every flavour and the other mark, the request too unless it is
// kept; the mailer's state (busy, held) stays.
void clearFlavourFlags(NodeEntry& entry, bool keepRequest);

// The status letter a file name stands for: X for a frozen packet or REX,
// else the extension's first character, upper case.
char statusLetterOfFile(const std::string& name);

// The entry's date from its first file, read when its row is first shown
// (a scan leaves it unknown); stays unknown when the file cannot be read.
void readEntryDate(NodeEntry& entry);

// (bytes, files) of the outbound file at `path`.
std::pair<uint32_t, uint16_t> measureOutboundPath(const std::string& path);
// The same with the file's status already read.
std::pair<uint32_t, uint16_t> measureOutboundPath(const std::string& path,
                                                  const platform::EntryStatus& status);

}  // namespace talmir::outbound
