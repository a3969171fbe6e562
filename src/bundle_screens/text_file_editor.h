// Viewing and editing a text file (flow files, request lists, tic files):
// the configured external editor, or the built-in one.
#pragma once

#include <cstdint>
#include <string>

namespace talmir::bundles {

constexpr const char* EDIT_STATUS_TEXT = "Edit file, F1:delete line, ENTER:insert line, F2:save, ESC:cancel";

struct TextFileWindow {
  int column = 0;
  int row = 0;
  int width = 0;
  int height = 0;
  uint8_t insideAttr = 0x47;
  uint8_t frameAttr = 0x4E;
  uint8_t textAttr = 0x4F;
};

// 0 when done (an edited file is written back, every line ending in CR LF,
// under a new name renamed over the old); core::RC_FILE_PROBLEM when the
// file cannot be read or written; the editor's result (with
// ui::TEXT_DISCARDED) when the operator dropped the changes. Every line is
// shown, however many and however long.
uint32_t editTextFile(const std::string& path, const TextFileWindow& window, bool viewOnly);

}  // namespace talmir::bundles
