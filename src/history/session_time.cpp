#include "history/session_time.h"

#include <string_view>

#include "core/text.h"

namespace talmir::history {

int monthOfTimeStamp(const std::string& timeStamp) {
  static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  if (timeStamp.size() < 6) return 13;
  std::string_view letters = std::string_view(timeStamp).substr(3, 3);
  for (int m = 0; m < 12; ++m)
    if (core::equalsIgnoringCase(letters, months[m])) return m + 1;
  return 13;
}

}  // namespace talmir::history
