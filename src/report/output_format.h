// The shell's three ways of printing a table: text for people, JSON for jq,
// CSV for spreadsheets; and the small pieces each is built from.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace talmir::report {

enum class OutputFormat { TEXT, JSON, CSV };

// A JSON string with its quotes. Control characters are escaped, and so
// are bytes of 0x80 and above (as the characters of their numbers), so that
// the output is ASCII and valid whatever the bytes were.
std::string jsonString(std::string_view text);
// A CSV field: quoted (quotes doubled) when it holds a comma, a quote, a
// line break or blanks at its ends.
std::string csvField(std::string_view text);

// "2026-12-17T07:46:36+01:00" for seconds since the epoch, in local time.
std::string isoLocalTime(int64_t seconds);

// Output written in large blocks: a report of a million lines should cost
// what writing its bytes costs.
struct Output {
  std::FILE* stream = stdout;
  std::string buffer;

  void add(std::string_view text) {
    buffer.append(text);
    if (buffer.size() >= (1u << 16)) flush();
  }
  // Pieces of a line, without printf: a report formats every session.
  void put(char c) { buffer.push_back(c); }
  void put(std::string_view text) { buffer.append(text); }
  void number(uint64_t value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    buffer.append(digits, end);
  }
  // Right-aligned in `width` places (more when it needs them).
  void number(uint64_t value, size_t width) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    size_t length = static_cast<size_t>(end - digits);
    if (length < width) buffer.append(width - length, ' ');
    buffer.append(digits, end);
  }
  // Left-aligned in `width` places.
  void left(std::string_view text, size_t width) {
    buffer.append(text);
    if (text.size() < width) buffer.append(width - text.size(), ' ');
  }
  void right(std::string_view text, size_t width) {
    if (text.size() < width) buffer.append(width - text.size(), ' ');
    buffer.append(text);
  }
  void endLine() {
    buffer.push_back('\n');
    if (buffer.size() >= (1u << 16)) flush();
  }
  void flush();
  // False when a write failed (a full disk, a closed pipe).
  bool finish();
  bool failed = false;
};

}  // namespace talmir::report
