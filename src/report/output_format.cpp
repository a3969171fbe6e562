#include "report/output_format.h"

#include <cstdlib>

#include "platform/clock.h"

namespace talmir::report {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else if (u >= 0x80) {
      // Not known to be UTF-8: each byte stands for the character of its number.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string csvField(std::string_view text) {
  bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string isoLocalTime(int64_t seconds) {
  platform::LocalDateTime t = platform::localDateTimeFromEpoch(seconds);
  long offset = std::labs(t.utcOffsetSeconds) / 60;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.utcOffsetSeconds < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

void Output::flush() {
  if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), stream) != buffer.size()) failed = true;
  buffer.clear();
}

bool Output::finish() {
  flush();
  if (std::fflush(stream) != 0) failed = true;
  return !failed;
}

}  // namespace talmir::report
