// The user list that the name search reads: "<surname> <name>,<address>".
// The leading surname lets the file be sorted or read as a directory.
#include <cstdio>

#include "nodelist/compiler.h"

namespace talmir::nodelist {

namespace {

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view surnameOf(std::string_view name) {
  const size_t blank = name.find_last_of(' ');
  return blank == std::string_view::npos ? name : name.substr(blank + 1);
}

void appendAddress(std::string& out, const ListedNode& n) {
  char text[32];
  const int length = n.isPoint
                         ? std::snprintf(text, sizeof text, "%u:%u/%u.%u", n.zone, n.net, n.node, n.point)
                         : std::snprintf(text, sizeof text, "%u:%u/%u", n.zone, n.net, n.node);
  out.append(text, size_t(length));
}

}  // namespace

std::string buildUserlist(const std::vector<ListedNode>& listed, std::string_view domain) {
  std::string out;
  out.reserve(listed.size() * 48);
  for (const ListedNode& n : listed) {
    const std::string_view name = trimmed(n.sysop);
    if (name.empty()) continue;
    out += surnameOf(name);
    out += ' ';
    out += name;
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
