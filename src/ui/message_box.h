// The message box: a notice with OK, or a question with OK and Cancel.
#pragma once

#include <string_view>

namespace talmir::ui {

constexpr int MSG_QUESTION = 1;
constexpr int MSG_NOTICE = 2;  // any type but MSG_QUESTION shows OK alone

constexpr size_t MESSAGE_TEXT_MAX = 254;

// The text may hold several lines separated by "|". height 0: as many rows as
// the text needs. A question answers 1 for OK and 0 for Cancel or Escape; a
// notice always answers 0. The box is widened when a line would not fit.
int messageBox(std::string_view title, std::string_view text, int width, int height, int type);

}  // namespace talmir::ui
