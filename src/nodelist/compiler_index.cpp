// Laying out the index: header, file table, names, then the zone table with
// each zone's net table and each net's node table, then the boss table with
// each boss's point table.
//
// A reader takes entries 0 .. count of a table, since the count may or may
// not include the last entry; so every table here is followed by one end
// entry numbered 65535 whose table offset or locator leads nowhere. Without
// it a reader could take the next table's first entry for one of its own.
#include <algorithm>
#include <cstdio>

#include "ftn/address.h"
#include "nodelist/compiler.h"
#include "nodelist/index_format.h"

namespace talmir::nodelist {

namespace {

constexpr uint16_t END_NUMBER = 0xFFFF;
constexpr uint32_t NOWHERE = 0xFFFFFFFF;

uint64_t keyOf(const ListedNode& n) {
  return (uint64_t(n.zone) << 48) | (uint64_t(n.net) << 32) | (uint64_t(n.node) << 16) | n.point;
}

std::string addressOf(const ListedNode& n) {
  return ftn::formatAddress(
      ftn::FtnAddress{n.zone, n.net, n.node, n.point, n.isPoint ? ftn::FORM_4D : ftn::FORM_3D});
}

enum class TableKind { BRANCH, LEAF, BOSS };

// Appends room for n entries and the end entry; answers the table's offset.
uint32_t appendTable(std::string& out, size_t n, TableKind kind) {
  const size_t size = kind == TableKind::LEAF   ? LEAF_ENTRY_SIZE
                      : kind == TableKind::BOSS ? BOSS_ENTRY_SIZE
                                                : ZONE_ENTRY_SIZE;
  const size_t at = out.size();
  out.resize(at + (n + 1) * size, '\0');
  const size_t end = at + n * size;
  putU16(out, end, END_NUMBER);
  if (kind == TableKind::LEAF) {
    putU32(out, end + LEAF_LOCATOR, NOWHERE);
  } else if (kind == TableKind::BOSS) {
    putU16(out, end + 2, END_NUMBER);
    putU16(out, end + 4, END_NUMBER);
    putU32(out, end + BOSS_TABLE, NOWHERE);
  } else {
    putU32(out, end + BRANCH_TABLE, NOWHERE);
  }
  return uint32_t(at);
}

using Sorted = std::vector<const ListedNode*>;
struct Run {
  size_t begin, end;
};

// Consecutive runs of `v[from, to)` with the same `part`.
template <typename Part>
std::vector<Run> runsOf(const Sorted& v, size_t from, size_t to, Part part) {
  std::vector<Run> runs;
  for (size_t i = from; i < to;) {
    size_t j = i + 1;
    while (j < to && part(*v[j]) == part(*v[i])) ++j;
    runs.push_back({i, j});
    i = j;
  }
  return runs;
}

void writeLeaves(std::string& out, uint32_t table, const Sorted& v, Run run, bool points) {
  for (size_t i = run.begin; i < run.end; ++i) {
    const size_t at = table + (i - run.begin) * LEAF_ENTRY_SIZE;
    putU16(out, at, points ? v[i]->point : v[i]->node);
    putU32(out, at + LEAF_LOCATOR, v[i]->locator);
  }
}

uint32_t writeNodeTables(std::string& out, const Sorted& nodes, size_t& zoneCount) {
  const auto zones = runsOf(nodes, 0, nodes.size(), [](const ListedNode& n) { return n.zone; });
  zoneCount = zones.size();
  const uint32_t zoneTable = appendTable(out, zones.size(), TableKind::BRANCH);
  for (size_t z = 0; z < zones.size(); ++z) {
    const auto nets = runsOf(nodes, zones[z].begin, zones[z].end, [](const ListedNode& n) { return n.net; });
    const uint32_t netTable = appendTable(out, nets.size(), TableKind::BRANCH);
    const size_t zoneAt = zoneTable + z * ZONE_ENTRY_SIZE;
    putU16(out, zoneAt, nodes[zones[z].begin]->zone);
    putU16(out, zoneAt + BRANCH_COUNT, uint16_t(nets.size()));
    putU32(out, zoneAt + BRANCH_TABLE, netTable);
    for (size_t k = 0; k < nets.size(); ++k) {
      const uint32_t nodeTable = appendTable(out, nets[k].end - nets[k].begin, TableKind::LEAF);
      const size_t netAt = netTable + k * NET_ENTRY_SIZE;
      putU16(out, netAt, nodes[nets[k].begin]->net);
      putU16(out, netAt + BRANCH_COUNT, uint16_t(nets[k].end - nets[k].begin));
      putU32(out, netAt + BRANCH_TABLE, nodeTable);
      writeLeaves(out, nodeTable, nodes, nets[k], false);
    }
  }
  return zoneTable;
}

uint32_t writePointTables(std::string& out, const Sorted& points, size_t& bossCount) {
  auto bosses = runsOf(points, 0, points.size(), [](const ListedNode& n) { return keyOf(n) >> 16; });
  bosses.resize(std::min<size_t>(bosses.size(), END_NUMBER));  // the count field's limit
  bossCount = bosses.size();
  const uint32_t bossTable = appendTable(out, bosses.size(), TableKind::BOSS);
  for (size_t b = 0; b < bosses.size(); ++b) {
    const ListedNode& boss = *points[bosses[b].begin];
    const uint32_t pointTable = appendTable(out, bosses[b].end - bosses[b].begin, TableKind::LEAF);
    const size_t at = bossTable + b * BOSS_ENTRY_SIZE;
    putU16(out, at, boss.zone);
    putU16(out, at + 2, boss.net);
    putU16(out, at + 4, boss.node);
    putU16(out, at + BOSS_COUNT, uint16_t(bosses[b].end - bosses[b].begin));
    putU32(out, at + BOSS_TABLE, pointTable);
    writeLeaves(out, pointTable, points, bosses[b], true);
  }
  return bossTable;
}

// The nodes or the points (whose keys end in a point number) of the sorted entries.
Sorted partOf(const std::vector<ListedNode>& listed, bool points) {
  Sorted v;
  v.reserve(listed.size());
  for (const ListedNode& n : listed)
    if (n.isPoint == points) v.push_back(&n);
  return v;
}

// Plain keys sort fast; equal addresses keep their list order.
struct Keyed {
  uint64_t key;
  uint32_t index;
  bool operator<(const Keyed& o) const { return key != o.key ? key < o.key : index < o.index; }
};

// A list comes as ascending runs, a net's nodes or a boss's points each, whose
// order among themselves is mostly all that is wrong: the runs are put in
// order, and only when they overlap is everything sorted.
std::vector<Keyed> addressOrder(const std::vector<ListedNode>& listed) {
  std::vector<Keyed> keyed(listed.size());
  for (size_t i = 0; i < listed.size(); ++i) keyed[i] = {keyOf(listed[i]), uint32_t(i)};
  std::vector<Run> runs;
  for (size_t i = 0; i < keyed.size();) {
    size_t j = i + 1;
    while (j < keyed.size() && keyed[j - 1] < keyed[j]) ++j;
    runs.push_back({i, j});
    i = j;
  }
  std::sort(runs.begin(), runs.end(), [&](Run a, Run b) { return keyed[a.begin] < keyed[b.begin]; });
  std::vector<Keyed> ordered;
  ordered.reserve(keyed.size());
  for (Run run : runs) ordered.insert(ordered.end(), keyed.begin() + run.begin, keyed.begin() + run.end);
  if (!std::is_sorted(ordered.begin(), ordered.end())) std::sort(ordered.begin(), ordered.end());
  return ordered;
}

void countListed(const std::vector<ListedNode>& listed, CompileCounts& counts) {
  uint64_t lastZone = ~0ull, lastNet = ~0ull;
  counts.nodes = counts.points = counts.zones = counts.nets = 0;
  for (const ListedNode& n : listed) {
    if (n.isPoint) {
      ++counts.points;
      continue;
    }
    const uint64_t key = keyOf(n);
    ++counts.nodes;
    counts.zones += (key >> 48) != lastZone;
    counts.nets += (key >> 32) != lastNet;
    lastZone = key >> 48;
    lastNet = key >> 32;
  }
}

}  // namespace

void sortListed(std::vector<ListedNode>& listed, CompileCounts& counts, const LineReport& report) {
  const std::vector<Keyed> keyed = addressOrder(listed);
  std::vector<bool> repeated(listed.size(), false);
  for (size_t k = 1; k < keyed.size(); ++k)
    if (keyed[k].key == keyed[k - 1].key) repeated[keyed[k].index] = true;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (!repeated[i]) continue;
    ++counts.skipped;
    report(locatorFile(listed[i].locator), listed[i].lineNumber, addressOf(listed[i]) + " is listed already");
  }
  std::vector<ListedNode> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed)
    if (!repeated[k.index]) sorted.push_back(listed[k.index]);
  listed = std::move(sorted);
  countListed(listed, counts);
}

std::string buildIndex(const std::vector<ListedNode>& listed, const std::vector<std::string>& files,
                       const OwnParts& own) {
  std::string out(HEADER_SIZE, '\0');
  out += own.texts;
  const uint32_t fileTable = uint32_t(out.size());
  out.resize(out.size() + files.size() * FILE_ENTRY_SIZE, '\0');
  const uint32_t stringBase = uint32_t(out.size());
  for (size_t i = 0; i < files.size(); ++i) {
    putU16(out, fileTable + i * FILE_ENTRY_SIZE + FILE_ENTRY_NAME, uint16_t(out.size() - stringBase));
    out += files[i].substr(0, FILE_NAME_MAX - 1);
    out += '\0';
  }
  size_t zoneCount = 0, bossCount = 0;
  const uint32_t zoneTable = writeNodeTables(out, partOf(listed, false), zoneCount);
  const uint32_t bossTable = writePointTables(out, partOf(listed, true), bossCount);
  putU16(out, HDR_FILE_COUNT, uint16_t(files.size()));
  putU32(out, HDR_FILE_TABLE, fileTable);
  putU32(out, HDR_STRING_BASE, stringBase);
  putU16(out, HDR_ZONE_COUNT, uint16_t(zoneCount));
  putU32(out, HDR_ZONE_TABLE, zoneTable);
  putU16(out, HDR_BOSS_COUNT, uint16_t(bossCount));
  putU32(out, HDR_BOSS_TABLE, bossTable);
  out.replace(HDR_MARK, INDEX_MARK_SIZE, INDEX_MARK, INDEX_MARK_SIZE);
  putU32(out, HDR_USERLIST_OFFSET, uint32_t(out.size()));
  putU32(out, HDR_USERLIST_SIZE, uint32_t(own.userlist.size()));
  putU16(out, HDR_OWN_TEXTS, uint16_t(own.ownTexts));
  out += own.userlist;
  return out;
}

}  // namespace talmir::nodelist
