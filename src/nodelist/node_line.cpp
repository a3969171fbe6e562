#include "nodelist/node_line.h"

#include <algorithm>
#include <string>

namespace talmir::nodelist {

namespace {

constexpr size_t VALUE_MAX = 28;
constexpr size_t FLAGS_MAX = 78;

bool isNumber(std::string_view field) {
  return !field.empty() &&
         std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next comma-separated field; `rest` moves past it and its comma.
std::string_view nextField(std::string_view& rest) {
  const size_t comma = rest.find(',');
  std::string_view field = rest.substr(0, comma);
  rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  return field;
}

std::string shown(std::string_view field) {
  std::string text(field.substr(0, VALUE_MAX));
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

}  // namespace

void fillFromLine(std::string_view line, const ftn::FtnAddress& address, NodeInfo& info) {
  std::string_view rest = line;
  std::string_view first = nextField(rest);
  info.addressText = ftn::formatAddress(address);
  info.keyword.clear();
  // An ordinary node has an empty keyword; a line that starts with its
  // number has none either.
  if (!first.empty() && !isNumber(first)) {
    info.keyword = std::string(first.substr(0, NODE_KEYWORD_MAX));
    info.addressText += " (" + info.keyword + ")";
    nextField(rest);
  } else if (first.empty()) {
    nextField(rest);
  }
  info.addressText.resize(std::min(info.addressText.size(), NODE_ADDRESS_MAX));
  info.systemName = shown(nextField(rest));
  info.location = shown(nextField(rest));
  info.sysop = shown(nextField(rest));
  info.phone = shown(nextField(rest));
  info.nodeFlags = std::string(rest.substr(0, FLAGS_MAX));
}

}  // namespace talmir::nodelist
