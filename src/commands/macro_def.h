#pragma once

#include <string>

namespace talmir::commands {

struct MacroDef {
  std::string name;         // up to 10
  std::string description;  // up to 40
};

constexpr size_t MACRO_NAME_MAX = 10;
constexpr size_t MACRO_DESCRIPTION_MAX = 40;

}  // namespace talmir::commands
