#include "report/queue_report.h"

#include <algorithm>
#include <cstdio>

#include "ftn/domains.h"
#include "outbound/layout.h"
#include "outbound/mailer_state.h"
#include "outbound/node_status.h"
#include "outbound/status_text.h"
#include "platform/file_handle.h"
#include "platform/safe_files.h"

namespace talmir::report {

namespace {

constexpr size_t REQUEST_LINE_MAX = 4096;

uint64_t addressKey(const ftn::FtnAddress& a) {
  return uint64_t{a.zone} << 48 | uint64_t{a.net} << 32 | uint64_t{a.node} << 16 | a.point;
}

bool matchesAny(const ftn::FtnAddress& address, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  for (const std::string& pattern : patterns)
    if (ftn::addressMatchesPattern(address, pattern)) return true;
  return false;
}

// Lines of a request list that name a file.
uint32_t requestedFiles(const std::string& path) {
  platform::FileHandle file;
  if (!platform::openRegularForReading(file, path)) return 0;
  platform::ChunkReader reader;
  reader.file = &file;
  uint32_t count = 0;
  std::string line;
  while (platform::readLine(reader, line, REQUEST_LINE_MAX))
    if (line.find_first_not_of(" \t\r\n") != std::string::npos) ++count;
  return count;
}

// The frozen files and the requested files of the node.
void lookAtMailFiles(QueueRow& row, const outbound::OutboundLocation& location,
                     outbound::DirectoryCache& cache) {
  const outbound::CachedDirectory& listing = outbound::cachedDirectory(cache, location.dir);
  for (uint32_t slot : outbound::slotsWithBase(listing, location.baseName)) {
    if (listing.slots[slot].kind != outbound::SLOT_REGULAR) continue;
    std::string name(outbound::slotName(listing, slot));
    outbound::FileClass kind = outbound::classifyOutboundFile(name);
    if (kind == outbound::CLASS_NONE || kind == outbound::CLASS_DIAL_COUNTER ||
        kind == outbound::CLASS_BUNDLE)
      continue;
    std::string path = location.dir + name;
    if (kind == outbound::CLASS_FROZEN_FLOW)
      row.frozen += outbound::measureOutboundPath(path).second;
    else if (kind & outbound::CLASS_ANY_FROZEN)
      ++row.frozen;
    else if (kind == outbound::CLASS_REQUEST)
      row.requests += requestedFiles(path);
  }
}

void lookAtMailer(QueueRow& row, const outbound::OutboundLocation& location, outbound::DirectoryCache& cache,
                  int64_t now) {
  outbound::MailerState state = outbound::mailerStateOf(location, &cache);
  if (state.holdUntil > now) row.holdUntil = state.holdUntil;
  if (state.tries) {
    row.callsOk = state.tries->ok;
    if (!state.tries->reason.empty()) row.lastReason = state.tries->reason;
  }
  for (const outbound::BusyFlagLook& flag : state.flags) {
    if (flag.mine) continue;
    if (!row.busy) row.busyPid = flag.pid;
    row.busy = true;
    row.busyStale = row.busyStale || flag.stale;
  }
}

QueueRow rowOf(const outbound::NodeEntry& entry, outbound::DirectoryCache& cache, int64_t now) {
  QueueRow row;
  row.address = outbound::addressOf(entry);
  ftn::findDomainForZone(entry.zone, &row.domain);
  row.status = outbound::statusText(entry.status);
  row.flavours = outbound::flavourLetters(entry.status);
  row.files = entry.fileCount;
  row.bytes = entry.totalSize;
  row.tries = entry.tries;
  row.oldest = entry.oldest;
  outbound::OutboundLocation location = outbound::entryDirFor(entry, &cache);
  if (!location.ok()) return row;
  lookAtMailFiles(row, location, cache);
  lookAtMailer(row, location, cache, now);
  return row;
}

std::string localMinute(int64_t seconds) {
  // "2026-12-17T09:00:00+01:00" -> "2026-12-17 09:00"
  std::string iso = isoLocalTime(seconds);
  return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

std::string stateText(const QueueRow& row) {
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  if (row.busy)
    add(std::string(row.busyStale ? "stale busy flag" : "busy") +
        (row.busyPid > 0 ? " pid " + std::to_string(row.busyPid) : ""));
  if (row.holdUntil != 0) add("held until " + localMinute(row.holdUntil));
  if (row.lastReason) add("last: " + *row.lastReason);
  return text;
}

std::string jsonOrNull(const std::optional<std::string>& text) { return text ? jsonString(*text) : "null"; }

}  // namespace

std::vector<QueueRow> queueRows(std::span<const outbound::NodeEntry> nodes,
                                const std::vector<std::string>& patterns, outbound::DirectoryCache& cache,
                                int64_t now) {
  std::vector<const outbound::NodeEntry*> chosen;
  for (const outbound::NodeEntry& entry : nodes)
    if (matchesAny(outbound::addressOf(entry), patterns)) chosen.push_back(&entry);
  std::stable_sort(chosen.begin(), chosen.end(), [](const auto* a, const auto* b) {
    return addressKey(outbound::addressOf(*a)) < addressKey(outbound::addressOf(*b));
  });
  std::vector<QueueRow> rows;
  rows.reserve(chosen.size());
  for (const outbound::NodeEntry* entry : chosen) rows.push_back(rowOf(*entry, cache, now));
  return rows;
}

std::string ageText(int64_t then, int64_t now) {
  int64_t age = std::max<int64_t>(0, now - then);
  char text[32];
  if (age >= 86400)
    std::snprintf(text, sizeof text, "%lldd%02lldh", static_cast<long long>(age / 86400),
                  static_cast<long long>(age % 86400 / 3600));
  else if (age >= 3600)
    std::snprintf(text, sizeof text, "%lldh%02lldm", static_cast<long long>(age / 3600),
                  static_cast<long long>(age % 3600 / 60));
  else if (age >= 60)
    std::snprintf(text, sizeof text, "%lldm", static_cast<long long>(age / 60));
  else
    std::snprintf(text, sizeof text, "%llds", static_cast<long long>(age));
  return text;
}

void writeQueueText(Output& out, const std::vector<QueueRow>& rows, int64_t now) {
  if (rows.empty()) return;
  char line[512];
  std::snprintf(line, sizeof line, "%-12s %-20s %-5s %5s %11s %7s %5s %4s %5s  %s\n", "Domain", "Address",
                "Flav", "Files", "Bytes", "Oldest", "Tries", "Frzn", "Reqs", "Mailer");
  out.add(line);
  for (const QueueRow& row : rows) {
    std::snprintf(line, sizeof line, "%-12s %-20s %-5s %5u %11u %7s %5u %4u %5u  %s\n", row.domain.c_str(),
                  ftn::formatAddress(row.address).c_str(), row.flavours.empty() ? "-" : row.flavours.c_str(),
                  unsigned(row.files), unsigned(row.bytes),
                  row.oldest ? ageText(row.oldest, now).c_str() : "-", unsigned(row.tries),
                  unsigned(row.frozen), unsigned(row.requests), stateText(row).c_str());
    out.add(line);
  }
}

void writeQueueJson(Output& out, const std::vector<QueueRow>& rows, int64_t now) {
  out.add("[");
  bool first = true;
  for (const QueueRow& r : rows) {
    std::string o = first ? "\n" : ",\n";
    first = false;
    const ftn::FtnAddress& a = r.address;
    o += "{\"domain\":" + jsonString(r.domain) + ",\"address\":" + jsonString(ftn::formatAddress(a));
    o += ",\"zone\":" + std::to_string(a.zone) + ",\"net\":" + std::to_string(a.net) +
         ",\"node\":" + std::to_string(a.node) + ",\"point\":" + std::to_string(a.point);
    o += ",\"flavours\":" + jsonString(r.flavours) + ",\"status\":" + jsonString(r.status);
    o += ",\"files\":" + std::to_string(r.files) + ",\"bytes\":" + std::to_string(r.bytes);
    o += ",\"oldest\":" + (r.oldest ? jsonString(isoLocalTime(r.oldest)) : "null");
    o += ",\"age_seconds\":" + (r.oldest ? std::to_string(std::max<int64_t>(0, now - r.oldest)) : "null");
    o += std::string(",\"busy\":") + (r.busy ? "true" : "false");
    o += ",\"busy_pid\":" + (r.busyPid > 0 ? std::to_string(r.busyPid) : "null");
    o += std::string(",\"busy_stale\":") + (r.busyStale ? "true" : "false");
    o += ",\"hold_until\":" + (r.holdUntil ? jsonString(isoLocalTime(r.holdUntil)) : "null");
    o += ",\"tries\":" + std::to_string(r.tries);
    o += ",\"calls_ok\":" + (r.callsOk ? std::to_string(*r.callsOk) : "null");
    o += ",\"last_reason\":" + jsonOrNull(r.lastReason);
    o += ",\"frozen\":" + std::to_string(r.frozen) + ",\"requests\":" + std::to_string(r.requests) + "}";
    out.add(o);
  }
  out.add(rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace talmir::report
