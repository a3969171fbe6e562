// The input dialog: a prompt, one input field and, optionally, buttons.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/dialogs.h"

namespace talmir::ui {

// width 0: the field is maxLen wide. Without buttons the field's end code is
// returned; with buttons, once the field ended other than with END_CANCEL,
// the value of the button chosen. 0 means cancel. flags are editLine's.
int inputDialog(std::string_view title, std::string_view prompt, std::string& buffer, int maxLen, int width,
                std::span<DialogItem> buttons, uint32_t flags);

}  // namespace talmir::ui
