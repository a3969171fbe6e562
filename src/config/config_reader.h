// Reads the configuration file into Settings (and the domain table of the address model).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace talmir::config {

constexpr const char* CONFIG_FILE_NAME = "TALMIR.CFG";

// Tries the current directory, then the configuration directory when it came
// from the environment. Answers the path found, or "" when there is none.
std::string findConfiguration();
// The configuration file opened for reading, or null.
std::FILE* openConfiguration();

// False when the file cannot be found; a configuration error does not return.
bool readConfiguration();

// One prepared configuration-style line: the text up to its end marker '|'
// (the marker included), or "" when the line is to be skipped.
std::string prepareLine(std::string raw);
// Every keyword the reader knows, as the table writes it.
std::vector<std::string> keywordNames();

// Reads the next raw line of at most 254 characters; false at end of file.
// A longer line is skipped whole, with a log line, and read as an empty one.
bool readRawLine(std::FILE* file, std::string& raw);

}  // namespace talmir::config
