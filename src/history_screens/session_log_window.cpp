#include "history_screens/session_log_window.h"

#include "core/result_codes.h"
#include "core/system_error.h"
#include "history/session_log.h"
#include "ui/edit_line.h"
#include "ui/message_box.h"
#include "ui/text_editor.h"
#include "ui/window.h"

namespace talmir::history {

void showSessionLog(const SessionRecord& record) {
  ui::TextBlock block;
  LogExcerpt excerpt = readRecordExcerpt(record, block.lines);
  switch (excerpt) {
    case EXCERPT_NO_LOG:
      ui::messageBox("WARNING", core::failureText(core::RC_FILE_PROBLEM), 54, 0, ui::MSG_NOTICE);
      return;
    case EXCERPT_NOT_IN_LOG:
      ui::messageBox("Information", "No log entry found for this session", 50, 0, ui::MSG_NOTICE);
      return;
    case EXCERPT_NO_END:
      return;
    case EXCERPT_FOUND:
      break;
  }
  ui::Window w;
  w.left = 1;
  w.top = 2;
  w.right = static_cast<uint16_t>(ui::screen.cols - 2);
  w.bottom = static_cast<uint16_t>(ui::screen.rows - 3);
  w.fillAttr = 0x17;
  w.frameAttr = 0x1E;
  ui::openWindow(w);
  ui::writeTitle(w, "Session log:", true);
  ui::editText(w, block, 0x71, ui::FIELD_READ_ONLY);
  ui::closeWindow(w);
}

}  // namespace talmir::history
