#include "bundle_screens/text_file_editor.h"

#include <algorithm>
#include <limits>

#include "bundles/archiver_lines.h"
#include "bundles/bundle_hooks.h"
#include "config/settings.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "ui/edit_line.h"
#include "ui/text_editor.h"
#include "ui/window.h"

namespace talmir::bundles {

namespace {

// Lines without their ends; a last line without one is a line too.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

ui::TextBlock blockFor(std::vector<std::string> lines) {
  ui::TextBlock block;
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  block.maxLineLen = std::max(block.maxLineLen, longest);
  block.maxLines = std::numeric_limits<size_t>::max();
  block.lines = std::move(lines);
  return block;
}

}  // namespace

uint32_t editTextFile(const std::string& path, const TextFileWindow& where, bool viewOnly) {
  if (!config::settings.editor.empty() && !viewOnly) {
    runWaitedLine("SPAWN /FG " + fillCommand(config::settings.editor, {core::shellQuote(path)}));
    return 0;
  }
  std::string text;
  if (!platform::isRegularFile(path) || !platform::readWholeFile(path, text)) return core::RC_FILE_PROBLEM;
  ui::TextBlock block = blockFor(splitLines(text));
  ui::Window w{.left = static_cast<uint16_t>(where.column),
               .top = static_cast<uint16_t>(where.row),
               .right = static_cast<uint16_t>(where.column + where.width),
               .bottom = static_cast<uint16_t>(where.row + where.height),
               .fillAttr = where.insideAttr,
               .frameAttr = where.frameAttr,
               .frameStyle = ui::BOX_DOUBLE};
  ui::openWindow(w);
  std::string title = path;
  core::shortenPath(title, where.width - 3);
  ui::writeTitle(w, title, false);
  uint32_t result = ui::editText(w, block, where.textAttr, viewOnly ? ui::FIELD_READ_ONLY : 0);
  ui::closeWindow(w);
  if (result >= ui::TEXT_DISCARDED) return result;
  if (viewOnly) return 0;
  // Written under a hidden name beside it, then renamed over it.
  const size_t slash = path.rfind('/') + 1;
  const std::string temporary = path.substr(0, slash) + "." + path.substr(slash) + ".talmir-new";
  return platform::replaceFileWith(path, temporary, joinLines(block.lines)) ? 0 : core::RC_FILE_PROBLEM;
}

}  // namespace talmir::bundles
