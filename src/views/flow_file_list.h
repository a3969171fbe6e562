// The files a flow file or request list names, with their sizes and dates;
// packets, bundles and tic files among them can be opened.
#pragma once

#include <string>
#include <string_view>

#include "ftn/address.h"

namespace talmir::views {

constexpr const char* FLOW_LIST_STATUS_TEXT = "Select file, ENTER to view/unpack, ESC to return";

// One row: the line (with its marker, UTF-8) cut and padded to cols - 29
// columns, the size in ten places and the last-write date; a file that is not there shows "-".
std::string flowListRow(std::string_view line, int cols);
// The path a line names: without its marker ("^", "#", "~", "!", "@").
std::string pathOfFlowLine(std::string_view line);

// "File is empty" for a file without a line of four characters or more.
// What is deleted from the packets and bundles it names is logged with `node`.
void showFlowFileList(const std::string& path, const ftn::FtnAddress& node);

}  // namespace talmir::views
