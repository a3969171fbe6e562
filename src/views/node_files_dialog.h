// The dialogs that hold files for a node, send files to it or request files
// from it. The node carries this program's busy flag while the dialog runs.
#pragma once

namespace talmir::views {

enum NodeFilesKind : int {
  FILES_HOLD = 1,
  FILES_SEND = 2,
  FILES_REQUEST = 4,
};

constexpr int FILE_LINES_MAX = 10;
constexpr int FILE_FIELD_WIDTH = 60;
// A path may be longer than its field; the field scrolls.
constexpr int FILE_LINE_LENGTH_MAX = 200;

// 1 when the lines were handed to the outbound (the outbound is then marked
// as changed), 0 when the dialog ended before that.
int nodeFilesDialog(int kind);

}  // namespace talmir::views
