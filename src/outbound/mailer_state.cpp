#include "outbound/mailer_state.h"

#include <algorithm>
#include <cctype>

#include "config/settings.h"
#include "core/text.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "platform/file_handle.h"
#include "platform/process_identity.h"
#include "platform/process_status.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

// A process may write its file a moment before the clock ticks its start
// time over (start times are counted from a boot time in whole seconds).
constexpr int64_t START_TIME_SLACK_SECONDS = 2;
constexpr size_t FLAG_HEAD_MAX = 512;
constexpr size_t HOLD_HEAD_MAX = 32;
constexpr size_t STATUS_HEAD_MAX = 64;
constexpr size_t TRIES_HEAD_MAX = 5 + 255;

// The decimal number at the start of the text (after blanks); -1 when none.
int64_t leadingNumber(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  int64_t value = 0;
  size_t digits = 0;
  for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < 18; ++pos) {
    value = value * 10 + (text[pos] - '0');
    ++digits;
  }
  return digits == 0 ? -1 : value;
}

BusyFlagLook lookAtFlag(const std::string& path) {
  BusyFlagLook flag;
  flag.path = path;
  auto head = readFileHead(path, FLAG_HEAD_MAX);
  if (!head) return flag;
  platform::EntryStatus status = platform::entryStatus(path);
  flag.inode = status.inode;
  flag.modifiedNanoseconds = status.modifiedSeconds * 1000000000 + status.modifiedNanoseconds;
  flag.pid = processIdIn(head->bytes);
  std::string token = flagOwnerToken(path);
  flag.ours = !token.empty();
  if (flag.ours) {
    platform::TokenOwner owner = platform::ownerOfToken(token);
    flag.mine = owner == platform::TokenOwner::SELF;
    flag.stale = owner == platform::TokenOwner::GONE;
  } else {
    // A flag without an id (another mailer's empty flag) cannot be judged: never stale.
    flag.stale = flag.pid > 0 && !writerRuns(flag.pid, head->modifiedSeconds);
  }
  return flag;
}

}  // namespace

std::optional<FileHead> readFileHead(const std::string& path, size_t maxBytes) {
  platform::FileHandle file;
  if (!platform::openRegularForReading(file, path)) return std::nullopt;
  FileHead head;
  head.bytes.resize(maxBytes);
  size_t got = 0;
  if (!platform::readAt(file, 0, head.bytes.data(), maxBytes, got)) return std::nullopt;
  head.bytes.resize(got);
  head.modifiedSeconds = platform::openFileStatus(file).modifiedSeconds;
  return head;
}

long processIdIn(const std::string& text) {
  int64_t value = leadingNumber(text);
  return value > 0 && value <= 0x7FFFFFFF ? static_cast<long>(value) : 0;
}

bool writerRuns(long pid, int64_t fileModifiedSeconds) {
  platform::ProcessLook look = platform::lookAtProcess(pid);
  if (!look.runs) return false;
  return look.startedAt == 0 || look.startedAt <= fileModifiedSeconds + START_TIME_SLACK_SECONDS;
}

std::optional<CallTries> parseCallTries(const std::string& bytes) {
  if (bytes.size() < 4) return std::nullopt;
  auto word = [&bytes](size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  CallTries tries;
  tries.ok = word(0);
  tries.bad = word(2);
  if (bytes.size() > 4) {
    size_t length = static_cast<unsigned char>(bytes[4]);
    tries.reason = bytes.substr(5, length);
    // Shown on the screen: no control characters from the file.
    for (char& c : tries.reason)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return tries;
}

std::optional<CallTries> readCallTries(const std::string& path) {
  auto head = readFileHead(path, TRIES_HEAD_MAX);
  if (!head) return std::nullopt;
  return parseCallTries(head->bytes);
}

std::optional<CallStatus> parseCallStatus(const std::string& text) {
  CallStatus status;
  size_t pos = 0;
  int64_t fields[3];
  for (int64_t& field : fields) {
    field = leadingNumber(text.substr(pos));
    if (field < 0) return std::nullopt;
    pos = text.find_first_not_of(" \t", pos);
    pos = text.find_first_not_of("0123456789", pos);
    if (pos == std::string::npos) pos = text.size();
  }
  status.lastCall = fields[0];
  status.retries = static_cast<uint16_t>(std::min<int64_t>(fields[1], 0xFFFF));
  status.code = static_cast<int>(std::min<int64_t>(fields[2], 0xFFFF));
  return status;
}

std::optional<CallStatus> readCallStatus(const std::string& path) {
  auto head = readFileHead(path, STATUS_HEAD_MAX);
  if (!head) return std::nullopt;
  return parseCallStatus(head->bytes);
}

uint16_t failedCalls(const std::string& path) {
  if (config::settings.mailer == config::Mailer::IFCICO) {
    auto status = readCallStatus(path);
    return status ? status->retries : 0;
  }
  auto tries = readCallTries(path);
  return tries ? tries->bad : 0;
}

std::string callCounterName(const std::string& baseName) {
  bool ifcico = config::settings.mailer == config::Mailer::IFCICO;
  return mailerFileName(baseName, ifcico ? MailerFile::STATUS : MailerFile::TRIES);
}

int64_t readHoldUntil(const std::string& path) {
  auto head = readFileHead(path, HOLD_HEAD_MAX);
  if (!head) return 0;
  int64_t until = leadingNumber(head->bytes);
  return until > 0 ? until : 0;
}

MailerState mailerStateOf(const OutboundLocation& location, DirectoryCache* shared) {
  MailerState state;
  if (!location.ok()) return state;
  DirectoryCache own;
  const std::string& dir = location.dir;
  CachedDirectory& listing = cachedDirectory(shared ? *shared : own, dir);
  bool holdRead = false, triesRead = false;
  // Only the files the listing has are opened; the first of a kind in
  // directory order counts, as a lookup ignoring case finds it.
  for (uint32_t slot : slotsWithBase(listing, location.baseName)) {
    std::string name(slotName(listing, slot));
    MailerFile kind = mailerFileOf(name);
    if (kind == MailerFile::HOLD && !holdRead) {
      holdRead = true;
      state.holdUntil = readHoldUntil(dir + name);
    } else if (kind == MailerFile::TRIES && !triesRead) {
      triesRead = true;
      state.tries = readCallTries(dir + name);
    } else if (kind == MailerFile::BUSY || kind == MailerFile::CALLING) {
      state.flags.push_back(lookAtFlag(dir + name));
    }
  }
  return state;
}

bool removeStaleFlag(const ftn::FtnAddress& node, const BusyFlagLook& flag) {
  BusyFlagLook now = lookAtFlag(flag.path);
  if (!now.stale || now.inode != flag.inode || now.modifiedNanoseconds != flag.modifiedNanoseconds)
    return false;
  if (!removeOutboundFile(nullptr, flag.path)) return false;
  std::string whose = now.pid > 0 ? "process " + std::to_string(now.pid) : "a process";
  logMailChange("Removed the stale busy flag of", node, "",
                namePart(flag.path) + " (" + whose + " no longer runs)");
  return true;
}

bool liftHold(const ftn::FtnAddress& node, const OutboundLocation& location, DirectoryCache* cache) {
  if (!location.ok()) return false;
  std::string name = realEntryName(cache, location.dir, mailerFileName(location.baseName, MailerFile::HOLD));
  std::string path = location.dir + name;
  if (platform::entryStatus(path).kind != platform::EntryKind::REGULAR) return false;
  if (!removeOutboundFile(cache, path)) return false;
  logMailChange("Lifted the mailer's hold on", node, "", name + " removed");
  return true;
}

}  // namespace talmir::outbound
