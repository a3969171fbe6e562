#include "report/session_report.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ftn/address.h"
#include "history/call_cost.h"
#include "history/history_format.h"
#include "history/session_time.h"

namespace talmir::report {

namespace {

using history::SessionRecord;
using history::SessionTotals;

void putTwo(Output& out, int value) {
  out.put(static_cast<char>('0' + value / 10 % 10));
  out.put(static_cast<char>('0' + value % 10));
}

// "2026-12-17 14:03:22" (or with a "T" between); false when the stamp names no day.
bool putDate(Output& out, const history::SessionDate& d, char between) {
  if (d.month > 12 || d.day == 0) return false;
  out.number(static_cast<uint64_t>(d.year), 4);
  out.put('-');
  putTwo(out, d.month);
  out.put('-');
  putTwo(out, d.day);
  out.put(between);
  putTwo(out, d.hour);
  out.put(':');
  putTwo(out, d.minute);
  out.put(':');
  putTwo(out, d.second);
  return true;
}

void putAddress(Output& out, const ftn::FtnAddress& a) {
  out.number(a.zone);
  out.put(':');
  out.number(a.net);
  out.put('/');
  out.number(a.node);
  if (a.point != 0 || a.form == ftn::FORM_4D) {
    out.put('.');
    out.number(a.point);
  }
}

std::string addressText(const ftn::FtnAddress& a) {
  Output text;
  putAddress(text, a);
  return text.buffer;
}

bool outgoing(const SessionRecord& r) { return r.flags & history::SESSION_FLAG_OUTGOING; }
bool failed(const SessionRecord& r) { return r.flags & history::SESSION_FLAG_FAILED; }
bool secure(const SessionRecord& r) { return r.flags & history::SESSION_FLAG_SECURE; }

// As formatAmount writes it ("7.05"), without printf: every session has one.
void putAmount(Output& out, uint64_t hundredths) {
  out.number(hundredths / 100);
  out.put('.');
  putTwo(out, static_cast<int>(hundredths % 100));
}

void putAmount(Output& out, uint64_t hundredths, size_t width) {
  size_t before = out.buffer.size();
  putAmount(out, hundredths);
  size_t length = out.buffer.size() - before;
  if (length < width) out.buffer.insert(before, width - length, ' ');
}

const char* const SESSION_FIELDS[] = {"date",           "direction",
                                      "address",        "result",
                                      "secure",         "seconds",
                                      "mail_sent",      "mail_bytes_sent",
                                      "files_sent",     "file_bytes_sent",
                                      "mail_received",  "mail_bytes_received",
                                      "files_received", "file_bytes_received",
                                      "line",           "speed",
                                      "cost",           "currency"};

// A text line is made in a buffer of its own, a pointer moving along (a
// local one: a char written through a member pointer could be the pointer
// itself, so the compiler would keep storing it), and handed to the output
// whole: a million lines should cost about what their bytes cost.
char* putText(char* p, std::string_view s) {
  for (char c : s) *p++ = c;
  return p;
}

char* putTwoDigits(char* p, unsigned value) {
  p[0] = static_cast<char>('0' + value / 10 % 10);
  p[1] = static_cast<char>('0' + value % 10);
  return p + 2;
}

// Right-aligned in `width` places (more when it needs them), two digits a step.
char* putNumber(char* p, uint64_t value, size_t width = 0) {
  static constexpr char PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  size_t digits = 1;
  for (uint64_t power = 10; digits < 20 && value >= power; power *= 10) ++digits;
  for (size_t i = digits; i < width; ++i) *p++ = ' ';
  char* end = p + digits;
  char* d = end;
  while (value > UINT32_MAX) {
    const size_t pair = static_cast<size_t>(value % 100) * 2;
    value /= 100;
    *--d = PAIRS[pair + 1];
    *--d = PAIRS[pair];
  }
  // The session's figures fit 32 bits, where a division is cheaper.
  uint32_t small = static_cast<uint32_t>(value);
  while (small >= 100) {
    const size_t pair = (small % 100) * 2;
    small /= 100;
    *--d = PAIRS[pair + 1];
    *--d = PAIRS[pair];
  }
  if (small >= 10) {
    *--d = PAIRS[small * 2 + 1];
    *--d = PAIRS[small * 2];
  } else {
    *--d = static_cast<char>('0' + small);
  }
  return end;
}

char* padTo(char* from, char* p, size_t width) {
  const size_t length = static_cast<size_t>(p - from);
  if (length >= width) return p;
  std::memmove(from + (width - length), from, length);
  std::memset(from, ' ', width - length);
  return p + (width - length);
}

void writeSessionText(Output& out, const SessionRecord& r, const history::SessionDate& date, uint32_t cost) {
  char line[512];  // every field at its widest (texts from an 84-byte record): about 400 bytes
  char* p = line;
  if (date.month <= 12 && date.day != 0) {
    p = putNumber(p, static_cast<uint64_t>(date.year), 4);
    *p++ = '-';
    p = putTwoDigits(p, date.month);
    *p++ = '-';
    p = putTwoDigits(p, date.day);
    *p++ = ' ';
    p = putTwoDigits(p, date.hour);
    *p++ = ':';
    p = putTwoDigits(p, date.minute);
    *p++ = ':';
    p = putTwoDigits(p, date.second);
  } else {
    p = putText(p, r.timeStamp);
    for (size_t i = r.timeStamp.size(); i < 19; ++i) *p++ = ' ';
  }
  p = putText(p, outgoing(r) ? " OUT " : " IN  ");
  char* address = p;
  p = putNumber(p, r.address.zone);
  *p++ = ':';
  p = putNumber(p, r.address.net);
  *p++ = '/';
  p = putNumber(p, r.address.node);
  if (r.address.point != 0 || r.address.form == ftn::FORM_4D) {
    *p++ = '.';
    p = putNumber(p, r.address.point);
  }
  while (p - address < 18) *p++ = ' ';
  p = putText(p, failed(r) ? " failed" : " OK    ");
  p = putText(p, secure(r) ? " secure " : " plain  ");
  char* duration = p;
  p = padTo(duration, putText(p, r.duration), 6);
  p = putNumber(p, r.mailSent, 6);
  p = putNumber(p, r.mailBytesSent, 11);
  p = putNumber(p, r.filesSent, 6);
  p = putNumber(p, r.fileBytesSent, 11);
  p = putNumber(p, r.mailReceived, 6);
  p = putNumber(p, r.mailBytesReceived, 11);
  p = putNumber(p, r.filesReceived, 6);
  p = putNumber(p, r.fileBytesReceived, 11);
  p = putNumber(p, r.lineNumber, 5);
  *p++ = ' ';
  char* amount = p;
  p = putNumber(p, cost / 100);
  *p++ = '.';
  p = putTwoDigits(p, cost % 100);
  p = padTo(amount, p, 8);
  *p++ = '\n';
  out.add(std::string_view(line, static_cast<size_t>(p - line)));
}

// The fields in SESSION_FIELDS order, as JSON values or CSV fields.
// `currency` is written as it stands: quoted for JSON (or null), as a CSV field.
void writeSessionFields(Output& out, const SessionRecord& r, const history::SessionDate& date, uint32_t cost,
                        const std::string& currency, bool json) {
  const char* sep = ",";
  auto key = [&](int i) {
    if (!json) {
      if (i > 0) out.put(sep);
      return;
    }
    out.put(i == 0 ? "{\"" : ",\"");
    out.put(SESSION_FIELDS[i]);
    out.put("\":");
  };
  // Words of their own, which need no quoting in CSV and no escapes in JSON.
  auto word = [&](std::string_view value) {
    if (json) out.put('"');
    out.put(value);
    if (json) out.put('"');
  };
  key(0);
  if (json) out.put('"');
  if (!putDate(out, date, 'T')) {
    if (json) out.buffer.back() = 'n', out.put("ull");
  } else if (json) {
    out.put('"');
  }
  key(1);
  word(outgoing(r) ? "out" : "in");
  key(2);
  if (json) out.put('"');
  putAddress(out, r.address);
  if (json) out.put('"');
  key(3);
  word(failed(r) ? "failed" : "ok");
  key(4);
  out.put(secure(r) ? "true" : "false");
  key(5);
  out.number(static_cast<uint64_t>(history::durationSeconds(r.duration)));
  const uint64_t numbers[] = {
      r.mailSent,          r.mailBytesSent, r.filesSent,         r.fileBytesSent, r.mailReceived,
      r.mailBytesReceived, r.filesReceived, r.fileBytesReceived, r.lineNumber,    r.speed};
  for (int i = 0; i < 10; ++i) {
    key(6 + i);
    out.number(numbers[i]);
  }
  key(16);
  putAmount(out, cost);
  key(17);
  out.put(currency);
  if (json) out.put('}');
}

void writeSessionHeader(Output& out, OutputFormat format) {
  if (format == OutputFormat::CSV) {
    for (size_t i = 0; i < std::size(SESSION_FIELDS); ++i) {
      if (i > 0) out.put(',');
      out.put(SESSION_FIELDS[i]);
    }
    out.endLine();
  } else if (format == OutputFormat::TEXT) {
    out.put("Date                Dir Address            Result Secure   Dur.");
    const std::pair<const char*, size_t> columns[] = {{"MOut", 6},       {"MBytesOut", 11}, {"FOut", 6},
                                                      {"FBytesOut", 11}, {"MIn", 6},        {"MBytesIn", 11},
                                                      {"FIn", 6},        {"FBytesIn", 11},  {"Line", 5}};
    for (const auto& [name, width] : columns) out.right(name, width);
    out.put(' ');
    out.right("Cost", 8);
    out.endLine();
  }
}

}  // namespace

history::HistoryAccess writeSessions(Output& out, const std::string& historyPath,
                                     const history::SessionFilter& filter, OutputFormat format,
                                     const config::CostTable& table) {
  bool first = true;
  bool json = format == OutputFormat::JSON;
  const std::string currency =
      json ? (table.currency.empty() ? "null" : jsonString(table.currency)) : csvField(table.currency);
  auto visit = [&](const char* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const char* raw = records + i * history::SESSION_RECORD_BYTES;
      if (!history::sessionPasses(filter, raw)) continue;
      SessionRecord r = history::decodeRecord(raw);
      history::SessionDate date = history::sessionDateOf(r.yearAndWeekday, r.timeStamp);
      uint32_t cost = outgoing(r) ? history::computeCallCost(table, r) : 0;
      if (first && !json) writeSessionHeader(out, format);
      if (format == OutputFormat::TEXT) {
        writeSessionText(out, r, date, cost);
      } else {
        if (json) out.put(first ? "[\n" : ",\n");
        writeSessionFields(out, r, date, cost, currency, json);
        if (!json) out.endLine();
      }
      first = false;
      if (out.buffer.size() >= (1u << 16)) out.flush();
    }
  };
  history::HistoryAccess access = history::visitHistoryFile(historyPath, visit);
  if (json) out.add(first ? "[]\n" : "\n]\n");
  return access;
}

namespace {

uint64_t addressKey(const ftn::FtnAddress& a) {
  return uint64_t{a.zone} << 48 | uint64_t{a.net} << 32 | uint64_t{a.node} << 16 | a.point;
}

uint64_t groupKey(GroupBy by, const SessionRecord& r) {
  switch (by) {
    case GroupBy::DAY:
      return static_cast<uint64_t>(history::sessionDateOf(r.yearAndWeekday, r.timeStamp).dayKey());
    case GroupBy::MONTH:
      return static_cast<uint64_t>(history::sessionDateOf(r.yearAndWeekday, r.timeStamp).dayKey() / 100);
    case GroupBy::NODE:
      return addressKey(r.address);
    case GroupBy::LINE:
      return r.lineNumber;
  }
  return 0;
}

std::string groupLabel(GroupBy by, uint64_t key, const SessionRecord& r) {
  char text[32];
  switch (by) {
    case GroupBy::DAY:
      if (key % 100 == 0 || key / 100 % 100 > 12) return "unknown";
      std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(key / 10000), unsigned(key / 100 % 100),
                    unsigned(key % 100));
      return text;
    case GroupBy::MONTH:
      if (key % 100 > 12) return "unknown";
      std::snprintf(text, sizeof text, "%04u-%02u", unsigned(key / 100), unsigned(key % 100));
      return text;
    case GroupBy::NODE:
      return addressText(ftn::FtnAddress{r.address.zone, r.address.net, r.address.node, r.address.point,
                                         r.address.point != 0 ? ftn::FORM_4D : ftn::FORM_3D});
    case GroupBy::LINE:
      return std::to_string(key);
  }
  return std::string();
}

// The groups met so far by key: open addressing, a multiply and a step or two
// a session (a million sessions of a few thousand nodes).
struct GroupIndex {
  struct Slot {
    uint64_t key = 0;
    StatsGroup* group = nullptr;  // null: free
  };
  std::vector<Slot> slots = std::vector<Slot>(256);
  size_t used = 0;

  size_t home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
  }
  StatsGroup*& at(uint64_t key) {
    if (2 * (used + 1) > slots.size()) grow();
    size_t i = home(key);
    while (slots[i].group && slots[i].key != key) i = (i + 1) & (slots.size() - 1);
    if (!slots[i].group) {
      slots[i].key = key;
      ++used;
    }
    return slots[i].group;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots);
    slots.assign(old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (!s.group) continue;
      size_t i = home(s.key);
      while (slots[i].group) i = (i + 1) & (slots.size() - 1);
      slots[i] = s;
    }
  }
};

}  // namespace

history::HistoryAccess sumSessions(const std::string& historyPath, const history::SessionFilter& filter,
                                   GroupBy by, const config::CostTable& table, StatsGroups& groups) {
  StatsGroup* last = nullptr;
  uint64_t lastKey = 0;
  // The ordered groups found by hashing: a lookup a session.
  GroupIndex found;
  auto visit = [&](const char* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const char* raw = records + i * history::SESSION_RECORD_BYTES;
      if (!history::sessionPasses(filter, raw)) continue;
      SessionRecord r = history::decodeRecord(raw);
      uint64_t key = groupKey(by, r);
      // Sessions come in runs of one day, one line, often one node.
      if (!last || key != lastKey) {
        StatsGroup*& group = found.at(key);
        if (!group) {
          auto [it, added] = groups.try_emplace(key);
          if (added) it->second.label = groupLabel(by, key, r);
          group = &it->second;
        }
        last = group;
        lastKey = key;
      }
      history::addToTotals(last->totals, r, table);
    }
  };
  return history::visitHistoryFile(historyPath, visit);
}

SessionTotals totalOf(const StatsGroups& groups) {
  SessionTotals t;
  for (const auto& [key, group] : groups) {
    const SessionTotals& g = group.totals;
    t.mailReceived += g.mailReceived;
    t.filesReceived += g.filesReceived;
    t.mailSent += g.mailSent;
    t.filesSent += g.filesSent;
    t.mailBytesSent += g.mailBytesSent;
    t.mailBytesReceived += g.mailBytesReceived;
    t.fileBytesSent += g.fileBytesSent;
    t.fileBytesReceived += g.fileBytesReceived;
    t.sessions += g.sessions;
    t.totalSeconds += g.totalSeconds;
    t.outgoingCalls += g.outgoingCalls;
    t.incomingCalls += g.incomingCalls;
    t.failedOutgoing += g.failedOutgoing;
    t.failedIncoming += g.failedIncoming;
    t.totalCost += g.totalCost;
  }
  return t;
}

uint64_t bytesPerSecond(const SessionTotals& t) {
  uint64_t bytes = t.mailBytesSent + t.fileBytesSent + t.mailBytesReceived + t.fileBytesReceived;
  return t.totalSeconds == 0 ? 0 : bytes / t.totalSeconds;
}

namespace {

const char* const STATS_FIELDS[] = {
    "group",          "sessions",   "in_ok",          "in_failed", "out_ok", "out_failed", "files_sent",
    "files_received", "bytes_sent", "bytes_received", "seconds",   "cps",    "cost",       "currency"};

// The figures of a group in STATS_FIELDS order, after the group and before the cost.
std::vector<uint64_t> figuresOf(const SessionTotals& t) {
  return {t.sessions,
          t.incomingCalls - t.failedIncoming,
          t.failedIncoming,
          t.outgoingCalls - t.failedOutgoing,
          t.failedOutgoing,
          t.mailSent + t.filesSent,
          t.mailReceived + t.filesReceived,
          t.mailBytesSent + t.fileBytesSent,
          t.mailBytesReceived + t.fileBytesReceived,
          t.totalSeconds,
          bytesPerSecond(t)};
}

void writeStatsText(Output& out, const std::string& label, const SessionTotals& t) {
  std::vector<uint64_t> f = figuresOf(t);
  out.left(label, 16);
  out.number(f[0], 7);
  for (int i = 1; i <= 4; ++i) out.number(f[i], 6);
  out.number(f[7] / 1024, 10);  // kilobytes as binkdlogstat counts them: whole ones
  out.number(f[8] / 1024, 10);
  out.number(f[5], 6);
  out.number(f[6], 6);
  char time[40];
  std::snprintf(time, sizeof time, "%llu:%02u:%02u", static_cast<unsigned long long>(t.totalSeconds / 3600),
                unsigned(t.totalSeconds / 60 % 60), unsigned(t.totalSeconds % 60));
  out.right(time, 11);
  out.number(f[10], 8);
  out.put(' ');
  out.right(history::formatAmount(t.totalCost), 9);
  out.endLine();
}

void writeStatsRecord(Output& out, const std::string& label, const SessionTotals& t,
                      const std::string& currency, bool json) {
  std::vector<uint64_t> f = figuresOf(t);
  if (json) {
    out.put("{\"group\":" + jsonString(label));
    for (size_t i = 0; i < f.size(); ++i) {
      out.put(",\"");
      out.put(STATS_FIELDS[i + 1]);
      out.put("\":");
      out.number(f[i]);
    }
    out.put(",\"cost\":" + history::formatAmount(t.totalCost));
    out.put(",\"currency\":" + (currency.empty() ? std::string("null") : jsonString(currency)) + "}");
    return;
  }
  out.put(csvField(label));
  for (uint64_t value : f) {
    out.put(',');
    out.number(value);
  }
  out.put("," + history::formatAmount(t.totalCost) + "," + csvField(currency));
  out.endLine();
}

}  // namespace

void writeStats(Output& out, const StatsGroups& groups, OutputFormat format, const std::string& currency) {
  SessionTotals total = totalOf(groups);
  if (format == OutputFormat::TEXT) {
    out.put(
        "Group           Sessns In OK InFai OutOK OutFa   KB sent   KB recv FSent FRecv       Time     CPS"
        "      Cost");
    out.endLine();
    for (const auto& [key, group] : groups) writeStatsText(out, group.label, group.totals);
    writeStatsText(out, "total", total);
  } else if (format == OutputFormat::CSV) {
    for (size_t i = 0; i < std::size(STATS_FIELDS); ++i) {
      if (i > 0) out.put(',');
      out.put(STATS_FIELDS[i]);
    }
    out.endLine();
    for (const auto& [key, group] : groups) writeStatsRecord(out, group.label, group.totals, currency, false);
    writeStatsRecord(out, "total", total, currency, false);
  } else {
    out.put("[\n");
    for (const auto& [key, group] : groups) {
      writeStatsRecord(out, group.label, group.totals, currency, true);
      out.put(",\n");
    }
    writeStatsRecord(out, "total", total, currency, true);
    out.put("\n]\n");
  }
  out.flush();
}

}  // namespace talmir::report
