#include "binkd/line_converter.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "monitor/session_parser.h"
#include "monitor/transfers.h"

namespace talmir::binkd {

namespace {

constexpr size_t ADDRESS_TEXT_MAX = 40;

using monitor::Direction;
using monitor::FileTransfer;

struct Context {
  LineConverter& converter;
  const BinkdLine& line;
  uint64_t at;
  std::vector<BinkdEvent>& out;
};

OpenSession* findSession(LineConverter& converter, uint32_t pid) {
  for (auto& session : converter.sessions)
    if (session.pid == pid) return &session;
  return nullptr;
}

void emit(Context& c, OpenSession& session, monitor::SessionEvent event, bool closes = false) {
  session.lastStamp = std::string(c.line.stamp);
  c.out.push_back({session.pid, session.slot,
                   monitor::LineEvent{c.line.mark, std::string(c.line.stamp), std::move(event)}, closes});
}

void endSession(LineConverter& converter, uint32_t pid) {
  auto found = std::find_if(converter.sessions.begin(), converter.sessions.end(),
                            [pid](const OpenSession& s) { return s.pid == pid; });
  if (found == converter.sessions.end()) return;
  if (found->slot < converter.slotBusy.size()) converter.slotBusy[found->slot] = false;
  converter.sessions.erase(found);
}

size_t firstFreeSlot(const LineConverter& converter) {
  for (size_t i = 0; i < converter.slotBusy.size(); ++i)
    if (!converter.slotBusy[i]) return i;
  return NO_SLOT;
}

// A new session of the line's process; one still open there is over.
OpenSession& beginSession(Context& c) {
  auto& converter = c.converter;
  if (findSession(converter, c.line.pid)) abandonSession(converter, c.line.pid, c.out);
  if (converter.sessions.size() >= OPEN_SESSIONS_MAX)
    abandonSession(converter, converter.sessions.front().pid, c.out);
  OpenSession session;
  session.pid = c.line.pid;
  session.slot = firstFreeSlot(converter);
  if (session.slot != NO_SLOT) converter.slotBusy[session.slot] = true;
  session.begin = c.line.time;
  session.beginAt = c.at;
  session.beginStamp = std::string(c.line.stamp);
  session.lastStamp = std::string(c.line.stamp);
  converter.sessions.push_back(std::move(session));
  return converter.sessions.back();
}

std::optional<uint32_t> leadingNumber(std::string_view text) {
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'),
                               std::numeric_limits<uint32_t>::max());
  if (i == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::string_view baseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "2:5020/1.5@fidonet (n/a or busy)" -> "2:5020/1.5"
std::string bareAddress(std::string_view text) {
  text = text.substr(0, text.find(' '));
  text = text.substr(0, text.find('@'));
  return std::string(text.substr(0, ADDRESS_TEXT_MAX));
}

std::optional<ftn::FtnAddress> addressOf(std::string_view text) {
  return monitor::leadingAddress(bareAddress(text));
}

FileTransfer transferOf(std::string_view name, uint32_t size) {
  return FileTransfer{std::string(name), size, monitor::transferKindOf(name)};
}

void announceSend(Context& c, OpenSession& s, std::string_view path, const FileTransfer& file) {
  s.sendShown = file;
  emit(c, s, monitor::TransferBegun{Direction::SEND, file, std::string(baseName(path))});
}

void announceReceive(Context& c, OpenSession& s, const FileTransfer& file) {
  s.receiveShown = file;
  emit(c, s, monitor::TransferBegun{Direction::RECEIVE, file, {}});
}

void onCallTo(Context& c, std::string_view rest) {
  emit(c, beginSession(c), monitor::SessionBegun{monitor::SESSION_OUTGOING, addressOf(rest), false, 0});
}

void onOutgoing(Context& c, std::string_view) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  emit(c, s ? *s : beginSession(c), monitor::Connected{0});
}

void onIncoming(Context& c, std::string_view) {
  emit(c, beginSession(c), monitor::SessionBegun{monitor::SESSION_INCOMING, std::nullopt, true, 0});
}

void onAddress(Context& c, std::string_view rest) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  auto address = addressOf(rest);
  if (s && address) emit(c, *s, monitor::AddressKnown{*address});
}

void onSecure(Context& c, std::string_view) {
  if (OpenSession* s = findSession(c.converter, c.line.pid)) emit(c, *s, monitor::Secured{});
}

// "FILE (SIZE...": the file and its size, the size searched from the end of
// the line (a file's name may hold " (" itself); `before` limits the search.
struct FileAndSize {
  std::string_view file;
  uint32_t size = 0;
};

std::optional<FileAndSize> fileAndSize(std::string_view rest, size_t before = std::string_view::npos) {
  size_t open = rest.rfind(" (", before);
  if (open == std::string_view::npos) return std::nullopt;
  auto size = leadingNumber(rest.substr(open + 2));
  if (!size) return std::nullopt;
  return FileAndSize{rest.substr(0, open), *size};
}

// "PATH as NAME (SIZE)"
void onSending(Context& c, std::string_view rest) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  auto file = fileAndSize(rest);
  if (!s || !file) return;
  size_t as = file->file.rfind(" as ");
  PendingSend send{
      std::string(file->file.substr(0, as)),
      std::string(as == std::string_view::npos ? baseName(file->file) : file->file.substr(as + 4))};
  if (s->sends.size() >= PENDING_SENDS_MAX) s->sends.erase(s->sends.begin());
  s->sends.push_back(send);
  announceSend(c, *s, send.path, transferOf(send.name, file->size));
}

// "PATH (SIZE, CPS, ADDR)": with several files on their way, the one done
// need not be the one announced last.
void onSent(Context& c, std::string_view rest) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  auto file = fileAndSize(rest);
  if (!s || !file) return;
  std::string name(baseName(file->file));
  auto pending = std::find_if(s->sends.begin(), s->sends.end(),
                              [&](const PendingSend& p) { return p.path == file->file; });
  if (pending != s->sends.end()) {
    name = pending->name;
    s->sends.erase(pending);
  }
  FileTransfer done = transferOf(name, file->size);
  // The line shows the file that went, before it says it went.
  if (s->sendShown != done) announceSend(c, *s, file->file, done);
  emit(c, *s, monitor::TransferEnded{Direction::SEND, done});
  s->sendShown.reset();
}

// "NAME (SIZE byte(s), off OFFSET)"
void onReceiving(Context& c, std::string_view rest) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  size_t bytes = rest.rfind(" byte");
  auto file = bytes == std::string_view::npos ? std::nullopt : fileAndSize(rest, bytes);
  if (s && file) announceReceive(c, *s, transferOf(file->file, file->size));
}

// "NAME (SIZE, CPS, ADDR)"
void onReceived(Context& c, std::string_view rest) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  auto file = fileAndSize(rest);
  if (!s || !file) return;
  FileTransfer done = transferOf(file->file, file->size);
  if (s->receiveShown != done) announceReceive(c, *s, done);
  emit(c, *s, monitor::TransferEnded{Direction::RECEIVE, done});
  s->receiveShown.reset();
}

// The address binkd settled on comes before the end.
void onDone(Context& c, std::string_view rest) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  auto done = parseDone(rest);
  if (!s || !done) return;
  if (auto address = monitor::leadingAddress(done->address)) emit(c, *s, monitor::AddressKnown{*address});
  std::string length = minutesAndSeconds(secondsBetween(s->begin, c.line.time));
  auto result = done->ok ? monitor::SessionResult::COMPLETE : monitor::SessionResult::FAILED;
  emit(c, *s, monitor::SessionEnded{result, length}, true);
  endSession(c.converter, s->pid);
}

void onConnectionFailed(Context& c, std::string_view rest) {
  OpenSession* s = findSession(c.converter, c.line.pid);
  if (!s || rest.find(" failed") == std::string_view::npos) return;
  emit(c, *s, monitor::SessionEnded{monitor::SessionResult::NO_CONNECT, {}}, true);
  endSession(c.converter, s->pid);
}

// "rc(PID)=CODE", from the process that started the session's.
void onChildEnded(Context& c, std::string_view rest) {
  auto pid = leadingNumber(rest);
  size_t close = rest.find(')');
  if (!pid || close == std::string_view::npos || !findSession(c.converter, *pid)) return;
  abandonSession(c.converter, *pid, c.out);
}

struct Phrase {
  std::string_view text;
  void (*handle)(Context&, std::string_view rest);
};

constexpr Phrase PHRASES[] = {
    {"call to ", onCallTo},
    {"outgoing session with ", onOutgoing},
    {"incoming session with ", onIncoming},
    {"addr: ", onAddress},
    {"pwd protected session", onSecure},
    {"sending ", onSending},
    {"sent: ", onSent},
    {"receiving ", onReceiving},
    {"rcvd: ", onReceived},
    {"done (", onDone},
    {"connection to ", onConnectionFailed},
    {"rc(", onChildEnded},
};

}  // namespace

void resetConverter(LineConverter& converter, size_t slotCount) {
  converter.slotBusy.assign(slotCount, false);
  converter.sessions.clear();
}

void convertLine(LineConverter& converter, std::string_view text, uint64_t at, std::vector<BinkdEvent>& out) {
  auto line = splitLogLine(text);
  if (!line) return;
  for (const auto& phrase : PHRASES) {
    if (!line->text.starts_with(phrase.text)) continue;
    Context c{converter, *line, at, out};
    phrase.handle(c, line->text.substr(phrase.text.size()));
    return;
  }
}

void abandonSession(LineConverter& converter, uint32_t pid, std::vector<BinkdEvent>& out) {
  OpenSession* s = findSession(converter, pid);
  if (!s) return;
  out.push_back(
      {pid, s->slot,
       monitor::LineEvent{' ', s->lastStamp, monitor::SessionEnded{monitor::SessionResult::ABORTED, {}}},
       true});
  endSession(converter, pid);
}

std::optional<DoneLine> parseDone(std::string_view rest) {
  size_t comma = rest.find(", ");
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view who = rest.substr(0, comma);
  std::string_view status = rest.substr(comma + 2);
  status = status.substr(0, status.find(','));
  for (std::string_view lead : {"to ", "from "})
    if (who.starts_with(lead)) who.remove_prefix(lead.size());
  return DoneLine{bareAddress(who), status == "OK"};
}

}  // namespace talmir::binkd
