// The rows of the line and macro menus, built once at start.
#pragma once

#include <string>
#include <vector>

namespace talmir::app {

struct MenuRows {
  std::vector<std::string> lines;   // "&All Lines" first, then one per mailer line
  std::vector<std::string> macros;  // the only record of the configured macros after start
};

extern MenuRows menuRows;

}  // namespace talmir::app
