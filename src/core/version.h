// The program's version, shown in the title, the About box and --version.
#pragma once

#include <string>

namespace talmir::core {

constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 0;
constexpr const char* VERSION_SUFFIX = "pre1";

// "1.00.pre1"
std::string versionText();

}  // namespace talmir::core
