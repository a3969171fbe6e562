#include "charset/charset_name.h"

#include <cstring>

namespace talmir::charset {

namespace {

struct NamedSet {
  std::string_view name;
  Charset charset;
};

// Current identifiers first, then aliases and obsolete ones. CP848 is CP866
// with six Ukrainian letters in place of box corners: closer read as CP866
// than as the default.
constexpr NamedSet NAMES[] = {
    {"CP437", Charset::CP437},        {"CP850", Charset::CP850},
    {"CP852", Charset::CP852},        {"CP866", Charset::CP866},
    {"CP848", Charset::CP866},        {"CP1250", Charset::CP1250},
    {"CP1251", Charset::CP1251},      {"CP1252", Charset::CP1252},
    {"CP10000", Charset::CP10000},    {"LATIN-1", Charset::LATIN1},
    {"LATIN-2", Charset::LATIN2},     {"LATIN-5", Charset::LATIN5},
    {"LATIN-9", Charset::LATIN9},     {"KOI8-R", Charset::KOI8R},
    {"KOI8-U", Charset::KOI8U},       {"UTF-8", Charset::UTF8},
    {"ASCII", Charset::ASCII},        {"US-ASCII", Charset::ASCII},
    {"ISO-8859-1", Charset::LATIN1},  {"ISO8859-1", Charset::LATIN1},
    {"ISO-8859-2", Charset::LATIN2},  {"ISO8859-2", Charset::LATIN2},
    {"ISO-8859-9", Charset::LATIN5},  {"ISO8859-9", Charset::LATIN5},
    {"ISO-8859-15", Charset::LATIN9}, {"ISO8859-15", Charset::LATIN9},
    {"LATIN1", Charset::LATIN1},      {"LATIN2", Charset::LATIN2},
    {"LATIN5", Charset::LATIN5},      {"LATIN9", Charset::LATIN9},
    {"KOI8R", Charset::KOI8R},        {"KOI8U", Charset::KOI8U},
    {"KOI8", Charset::KOI8R},         {"UTF8", Charset::UTF8},
    {"WINDOWS-1250", Charset::CP1250}, {"WINDOWS-1251", Charset::CP1251},
    {"WINDOWS-1252", Charset::CP1252}, {"IBM437", Charset::CP437},
    {"IBM850", Charset::CP850},       {"IBM852", Charset::CP852},
    {"IBM866", Charset::CP866},
    // Obsolete identifiers.
    {"IBMPC", Charset::CP437},        {"+7_FIDO", Charset::CP866},
    {"+7", Charset::CP866},           {"MAC", Charset::CP10000},
    // Level 1: national variants of ISO 646, read as ASCII.
    {"DUTCH", Charset::ASCII},        {"FINNISH", Charset::ASCII},
    {"FRENCH", Charset::ASCII},       {"CANADIAN", Charset::ASCII},
    {"GERMAN", Charset::ASCII},       {"ITALIAN", Charset::ASCII},
    {"NORWEIG", Charset::ASCII},      {"PORTU", Charset::ASCII},
    {"SPANISH", Charset::ASCII},      {"SWEDISH", Charset::ASCII},
    {"SWISS", Charset::ASCII},        {"UK", Charset::ASCII},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `b` in upper case.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i)
    if (upper(a[i]) != b[i]) return false;
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// "CHRS: CP866 2" -> "CP866 2" when the line starts with the keyword and a
// colon or a blank (some writers leave the colon out); nothing otherwise.
std::optional<std::string_view> afterKeyword(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size() || !sameName(line.substr(0, keyword.size()), keyword)) return std::nullopt;
  line.remove_prefix(keyword.size());
  const bool colon = !line.empty() && line.front() == ':';
  if (colon) line.remove_prefix(1);
  if (!colon && (line.empty() || !isBlank(line.front()))) return std::nullopt;
  return trimmed(line);
}

std::string_view firstWord(std::string_view s) {
  size_t end = 0;
  while (end < s.size() && !isBlank(s[end])) ++end;
  return s.substr(0, end);
}

std::optional<Charset> codepageByNumber(std::string_view number) {
  if (number.empty() || number.size() > 5) return std::nullopt;
  for (char c : number)
    if (c < '0' || c > '9') return std::nullopt;
  char name[8] = "CP";
  std::memcpy(name + 2, number.data(), number.size());
  return charsetByName(std::string_view(name, number.size() + 2));
}

}  // namespace

std::optional<Charset> charsetByName(std::string_view name) {
  name = trimmed(name);
  // A packet's messages mostly name one set: the last answer is kept.
  thread_local char lastName[16];
  thread_local size_t lastLength = sizeof lastName;
  thread_local std::optional<Charset> lastAnswer;
  if (name.size() == lastLength && std::memcmp(name.data(), lastName, lastLength) == 0) return lastAnswer;
  std::optional<Charset> answer;
  for (const NamedSet& n : NAMES)
    if (sameName(name, n.name)) {
      answer = n.charset;
      break;
    }
  if (name.size() < sizeof lastName) {
    std::memcpy(lastName, name.data(), name.size());
    lastLength = name.size();
    lastAnswer = answer;
  }
  return answer;
}

bool noteCharsetKludge(std::string_view line, CharsetKludges& seen) {
  auto chrs = afterKeyword(line, "CHRS");
  if (!chrs) chrs = afterKeyword(line, "CHARSET");
  if (chrs) {
    std::string_view id = firstWord(*chrs);
    if (!seen.named) {
      seen.named = charsetByName(id);
      seen.ibmpc = seen.named && sameName(id, "IBMPC");
    }
    return true;
  }
  if (auto page = afterKeyword(line, "CODEPAGE")) {
    if (!seen.codepage) seen.codepage = codepageByNumber(firstWord(*page));
    return true;
  }
  return false;
}

Charset charsetOf(const CharsetKludges& seen, Charset fallback) {
  // CODEPAGE says which IBM page an "IBMPC" message is in; alone it still
  // says more than nothing.
  if (seen.codepage && (seen.ibmpc || !seen.named)) return *seen.codepage;
  return seen.named.value_or(fallback);
}

}  // namespace talmir::charset
