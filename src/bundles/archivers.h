// The fixed table of archivers that make and open mail bundles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"

namespace talmir::bundles {

struct ArchiverDef {
  uint32_t signatureOffset = 0;
  uint32_t signature = 0;  // little-endian; bytes beyond the length are 0
  uint32_t signatureLength = 0;
  std::string unpackCommand;  // up to 200, one "%s" for the archive
  std::string packCommand;    // up to 200, "%s" archive then "%s" packets
  std::string name;           // up to 5
};

// zip, arc, lha, arj, rar in this order; the configuration replaces commands only.
extern std::vector<ArchiverDef> archivers;

ArchiverDef* findArchiver(const std::string& name);

// The index of the first archiver whose signature the file holds at its
// offset, or -1 (also when the file cannot be read).
int archiveTypeOf(const std::string& path);

// Puts the configured commands into the table; names were checked while reading.
void applyArchiverCommands(const std::vector<config::ArchiverCommand>& commands);

}  // namespace talmir::bundles
