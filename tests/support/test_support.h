// Helpers shared by the test programs: temporary directories, small file
// helpers and a runner for the built talmir binary.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace talmir::testing {

// A fresh directory under /tmp, removed with everything in it at the end.
struct TempDir {
  std::string path;  // with a closing "/"
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path + name; }
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
std::vector<std::string> readLines(const std::string& path);
// The lines of a text, each ended by a line feed (a last piece without one is dropped).
std::vector<std::string> splitLines(const std::string& text);
// Names in a directory, sorted.
std::vector<std::string> listNames(const std::string& dir);

struct RunResult {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
};

// Runs the built binary in `cwd` with `args`. TALMIR is unset unless `env` sets it.
RunResult runTalmir(const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::pair<std::string, std::string>>& env = {},
                    int timeoutSeconds = 60);

// The same for any program.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env, int timeoutSeconds);

// The id of a process that has ended (a child started and reaped), as a
// killed run leaves it in its file names.
long deadProcessId();

// Waits up to `seconds` for the condition; answers its last value.
bool waitUntil(const std::function<bool()>& condition, int seconds = 10);

// A log line without its time stamp: "- 05 Mar 14:03:22 TALMIR  End" -> "- End".
std::string stripLogTime(const std::string& line);

}  // namespace talmir::testing
