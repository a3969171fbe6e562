// The user list that the name search reads: "<surname> <name>,<address>",
// in address order.
// The leading surname lets the file be sorted or read as a directory.
#include <charconv>

#include "nodelist/compiler.h"

namespace talmir::nodelist {

namespace {

// "_" stands for a blank; control characters would break the list's lines.
bool isBlank(char c) { return c == ' ' || c == '_' || static_cast<unsigned char>(c) < 0x20; }

std::string_view trimmed(std::string_view field) {
  size_t first = 0, end = field.size();
  while (first < end && isBlank(field[first])) ++first;
  while (end > first && isBlank(field[end - 1])) --end;
  return field.substr(first, end - first);
}

void appendName(std::string& out, std::string_view name) {
  const size_t from = out.size();
  out += name;
  for (size_t i = from; i < out.size(); ++i)
    if (isBlank(out[i])) out[i] = ' ';
}

std::string_view surnameOf(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && !isBlank(name[start - 1])) --start;
  return name.substr(start);
}

void appendNumber(std::string& out, uint16_t number) {
  char text[8];
  out.append(text, size_t(std::to_chars(text, text + sizeof text, number).ptr - text));
}

void appendAddress(std::string& out, const ListedNode& n) {
  appendNumber(out, n.zone);
  out += ':';
  appendNumber(out, n.net);
  out += '/';
  appendNumber(out, n.node);
  if (!n.isPoint) return;
  out += '.';
  appendNumber(out, n.point);
}

}  // namespace

std::string sysopName(std::string_view field) {
  std::string name;
  appendName(name, trimmed(field));
  return name;
}

std::string buildUserlist(const std::vector<ListedNode>& listed, std::string_view domain) {
  std::string out;
  out.reserve(listed.size() * 48);
  for (const ListedNode& n : listed) {
    const std::string_view name = trimmed(n.sysop);
    if (name.empty()) continue;
    out += surnameOf(name);
    out += ' ';
    appendName(out, name);
    out += ',';
    appendAddress(out, n);
    if (!domain.empty()) {
      out += '@';
      out += domain;
    }
    out += '\n';
  }
  return out;
}

}  // namespace talmir::nodelist
