#include "support/nodelist_setup.h"

#include <cstdio>

#include "config/settings.h"
#include "nodelist/compiler.h"

namespace talmir::testing {

void useNodelistDir(const std::string& dir) {
  config::settings.nodelistDir = dir;
  config::settings.nodelistEnabled = true;
}

std::string withListCrc(std::string list) {
  const size_t lineEnd = list.find('\n');
  const size_t digits = list.rfind(": ", lineEnd) + 2;
  char crc[6];
  std::snprintf(crc, sizeof crc, "%05u", unsigned(nodelist::nodelistCrc(nodelist::listBody(list.substr(lineEnd + 1)))));
  return list.replace(digits, 5, crc);
}

RunResult runNlc(const std::vector<std::string>& args, const std::string& cwd) {
  return runProgram(TALMIR_NLC_BINARY, args, cwd, {}, 60);
}

RunResult compileNodelist(const std::string& dir, const std::string& nodelist, const std::string& points) {
  writeFile(dir + "NODELIST.017", nodelist);
  std::vector<std::string> args{dir + "NODELIST.017"};
  if (!points.empty()) {
    writeFile(dir + "POINTS.017", points);
    args.push_back(dir + "POINTS.017");
  }
  args.push_back(dir + "nodelist");
  return runNlc(args, dir);
}

}  // namespace talmir::testing
