#include "ftn/address.h"

#include <cctype>
#include <cstdio>

#include "core/text.h"

namespace talmir::ftn {

OwnAddress ownAddress;

namespace {

uint16_t numberAt(std::string_view text, size_t pos) {
  return pos < text.size() ? static_cast<uint16_t>(core::readNumber(text.substr(pos))) : 0;
}

}  // namespace

FtnAddress parseAddress(std::string_view text, bool useDefaults) {
  FtnAddress a;
  size_t at = text.find('@');
  if (at != std::string_view::npos) text = text.substr(0, at);
  if (!text.empty() && text[0] == '.') {
    a.zone = ownAddress.zone;
    a.net = ownAddress.net;
    a.node = ownAddress.node;
    a.point = numberAt(text, 1);
    a.form = a.point == 0 ? FORM_3D : FORM_4D;
    return a;
  }
  bool hasPoint = false, hasSlash = false, hasZone = false;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '.':
        a.point = numberAt(text, i + 1);
        hasPoint = true;
        break;
      case '/':
        a.node = numberAt(text, i + 1);
        hasSlash = true;
        break;
      case ':':
        a.net = numberAt(text, i + 1);
        a.zone = numberAt(text, 0);
        hasZone = true;
        break;
      default:
        break;
    }
  }
  if (hasPoint) {
    a.form = FORM_4D;
  } else {
    a.form = FORM_3D;
    a.point = 0;
  }
  if (!hasZone) {
    if (useDefaults) a.zone = ownAddress.zone;
    if (hasSlash) a.net = numberAt(text, 0);
  }
  if (!hasSlash) {
    if (useDefaults) a.net = ownAddress.net;
    a.node = numberAt(text, 0);
  }
  if (a.point == 0) a.form = FORM_3D;
  return a;
}

namespace {

// Reads 1 to 5 digits at `pos` as a number up to 65535.
bool takeNumber(std::string_view text, size_t& pos, uint16_t& value) {
  size_t start = pos;
  unsigned long n = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - start < 6)
    n = n * 10 + static_cast<unsigned long>(text[pos++] - '0');
  if (pos == start || pos - start > 5 || n > 65535) return false;
  value = static_cast<uint16_t>(n);
  return true;
}

bool isDomainName(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

// The zone, net and node part: "zone:net/node", "net/node" or "node".
bool takeNodePart(std::string_view text, size_t& pos, FtnAddress& a, bool useDefaults) {
  uint16_t first = 0;
  if (!takeNumber(text, pos, first)) return false;
  bool hasZone = pos < text.size() && text[pos] == ':';
  bool hasNet = hasZone || (pos < text.size() && text[pos] == '/');
  if (hasZone) {
    a.zone = first;
    if (!takeNumber(text, ++pos, a.net) || pos >= text.size() || text[pos] != '/') return false;
  } else if (hasNet) {
    a.net = first;
  }
  if (hasNet) return takeNumber(text, ++pos, a.node) && (hasZone || useDefaults);
  a.node = first;
  return useDefaults;
}

}  // namespace

std::optional<FtnAddress> parseAddressText(std::string_view text, bool useDefaults) {
  size_t at = text.find('@');
  if (at != std::string_view::npos) {
    if (!isDomainName(text.substr(at + 1))) return std::nullopt;
    text = text.substr(0, at);
  }
  FtnAddress a{ownAddress.zone, ownAddress.net, ownAddress.node, 0, FORM_3D};
  size_t pos = 0;
  if (text.empty() || (text[0] != '.' && !takeNodePart(text, pos, a, useDefaults))) return std::nullopt;
  if (pos < text.size() && text[pos] == '.' && !takeNumber(text, ++pos, a.point)) return std::nullopt;
  if (pos != text.size()) return std::nullopt;
  a.form = a.point == 0 ? FORM_3D : FORM_4D;
  if (!isValidAddress(a)) return std::nullopt;
  return a;
}

bool isValidAddress(const FtnAddress& a) {
  if (a.zone == ADDRESS_UNSET || a.net == ADDRESS_UNSET || a.node == ADDRESS_UNSET) return false;
  if (a.zone == 0 || a.net == 0) return false;
  return a.form == FORM_3D || a.point != ADDRESS_UNSET;
}

std::string formatAddress(const FtnAddress& a) {
  char text[32];
  if (a.form == FORM_4D)
    std::snprintf(text, sizeof text, "%d:%d/%d.%d", a.zone, a.net, a.node, a.point);
  else
    std::snprintf(text, sizeof text, "%d:%d/%d", a.zone, a.net, a.node);
  return text;
}

namespace {

bool isUsablePatternField(std::string_view field) {
  if (field == "*") return true;
  size_t star = field.find('*');
  std::string_view digits = field;
  if (star != std::string_view::npos) {
    if (star != 0 && star != field.size() - 1) return false;
    digits = star == 0 ? field.substr(1) : field.substr(0, star);
  }
  if (digits.empty() || digits.size() > 5) return false;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return star != std::string_view::npos || value <= 0xFFFF;
}

}  // namespace

bool isUsablePattern(std::string_view pattern) {
  if (pattern.size() > 50) return false;
  size_t colon = pattern.find(':');
  size_t netStart = 0;
  if (colon != std::string_view::npos) {
    if (!isUsablePatternField(pattern.substr(0, colon))) return false;
    netStart = colon + 1;
  }
  size_t slash = pattern.find('/', netStart);
  if (slash == std::string_view::npos || !isUsablePatternField(pattern.substr(netStart, slash - netStart)))
    return false;
  std::string_view rest = pattern.substr(slash + 1);
  size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return isUsablePatternField(rest);
  return isUsablePatternField(rest.substr(0, dot)) && isUsablePatternField(rest.substr(dot + 1));
}

bool addressMatchesPattern(const FtnAddress& a, std::string_view pattern) {
  pattern = pattern.substr(0, 50);
  size_t colon = pattern.find(':');
  size_t netStart = 0;
  if (colon != std::string_view::npos) {
    if (!core::numberMatchesPattern(a.zone, pattern.substr(0, colon))) return false;
    netStart = colon + 1;
  }
  size_t slash = pattern.find('/', netStart);
  if (slash == std::string_view::npos) return false;
  if (!core::numberMatchesPattern(a.net, pattern.substr(netStart, slash - netStart))) return false;
  std::string_view rest = pattern.substr(slash + 1);
  size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return core::numberMatchesPattern(a.node, rest);
  if (!core::numberMatchesPattern(a.node, rest.substr(0, dot))) return false;
  std::string_view pointText = rest.substr(dot + 1);
  if (a.form == FORM_3D && (pointText.empty() || pointText[0] != '0')) return false;
  return core::numberMatchesPattern(a.point, pointText);
}

}  // namespace talmir::ftn
