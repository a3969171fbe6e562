#include "outbound/work_dir.h"

#include <atomic>

#include "core/log.h"
#include "core/text.h"
#include "outbound/intent_record.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "platform/process_identity.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

std::atomic<unsigned long> workNameCounter{0};

bool isPointDirectory(const std::string& name) {
  return hasOutboundShape(name) && core::equalsIgnoringCase(name.substr(9), "pnt");
}

}  // namespace

std::string workDirFor(const std::string& nodeDir) {
  std::string dir = nodeDir;
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (isPointDirectory(namePart(dir))) dir = directoryPart(dir);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + WORK_DIR_NAME + "/";
}

bool ensureWorkDir(const std::string& workDir) {
  std::string path = workDir;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (platform::makeDirectoryIfMissing(path) != platform::FsResult::OK) return false;
  // Files others could swap there would be renamed into the outbound.
  std::string problem = untrustedEntry(path, true);
  if (problem.empty()) return true;
  core::logProblem("+ERROR: " + problem + ": nothing is changed through it");
  return false;
}

std::string newWorkName(const char* kind) {
  return platform::processToken() + "_" + std::to_string(++workNameCounter) + "." + kind;
}

std::string workNameOwner(const std::string& name) {
  size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || name.find('.', underscore) == std::string::npos) return "";
  return name.substr(0, underscore);
}

std::string workNameKind(const std::string& name) {
  if (workNameOwner(name).empty()) return "";
  return name.substr(name.rfind('.') + 1);
}

}  // namespace talmir::outbound
