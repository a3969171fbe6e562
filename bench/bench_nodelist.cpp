// The nodelist over a generated list of 40,000 nodes in 5 zones with their
// 40,000-line user list: talmir-nlc's compile time against `wc -l` of the
// list, a lookup by address, and a search of the user list for a common name
// (and for one that is not there, which reads all of it) against `grep -i`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/settings.h"
#include "ftn/address.h"
#include "ftn/domains.h"
#include "nodelist/compiler.h"
#include "nodelist/lookup.h"
#include "nodelist/numbered_files.h"
#include "platform/process.h"

namespace {

using namespace talmir;
namespace fs = std::filesystem;

constexpr int ZONES = 5, NETS_PER_ZONE = 80, NODES_PER_NET = 100;  // 40,000 nodes
const char* FIRST[] = {"Michael", "Thomas", "Andreas", "Peter", "John",   "Sergey", "Alexander", "Frank",
                       "Paul",    "Mark",   "Robert",  "Jan",   "Martin", "Oleg",   "Dmitry",    "Anna"};
const char* LAST[] = {"Smith",   "Mueller", "Ivanov",  "Schmidt", "Jansen",    "Kowalski", "Novak",
                      "Petrov",  "Brown",   "Meyer",   "Wagner",  "Becker",    "Fischer",  "Weber",
                      "Hoffman", "Richter", "Klein",   "Wolf",    "Kuznetsov", "Popov",    "Sokolov",
                      "Lebedev", "Kozlov",  "Novikov", "Morozov", "Volkov",    "Jones",    "Taylor",
                      "Wilson",  "Evans",   "Thomas",  "Roberts"};

// The generated list and its compiled files, made once.
struct GeneratedNodelist {
  std::string dir = (fs::temp_directory_path() / "talmir-bench-nodelist/").string();
  std::string nodelist = dir + "NODELIST.017";

  GeneratedNodelist() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ostringstream out;
    int n = 0;
    for (int z = 1; z <= ZONES; ++z) {
      out << "Zone," << z << ",Zone_" << z << "_Coordinator,Somewhere,Zed_Zoner,-Unpublished-,300,CM,INA:z"
          << z << ".example.org,IBN\r\n";
      for (int net = 1; net <= NETS_PER_ZONE; ++net)
        for (int node = 0; node < NODES_PER_NET; ++node, ++n) {
          const char* keyword = node == 0 ? "Host" : node % 10 == 1 ? "Hub" : node % 17 == 0 ? "Pvt" : "";
          out << keyword << "," << (node == 0 ? 100 + net : node) << ",The_" << LAST[n % 32] << "_BBS,City_"
              << net << "," << FIRST[n % 16] << "_" << LAST[(n / 16) % 32] << ",7-495-" << 100000 + n
              << ",33600,CM,XA,V34B,INA:bbs" << n << ".example.org,IBN,ITN\r\n";
        }
    }
    char crc[6];
    std::snprintf(crc, sizeof crc, "%05u", unsigned(nodelist::nodelistCrc(out.str())));
    std::ofstream file(nodelist, std::ios::binary);
    file << ";A Generated nodelist for the benchmark -- Day number 017 : " << crc << "\r\n" << out.str() << "\x1a";
    file.close();
    std::ostringstream err, result;
    if (nodelist::runCompiler({nodelist, dir + "nodelist"}, result, err) != 0) std::abort();
    config::settings.nodelistDir = dir;
    config::settings.nodelistEnabled = true;
    ftn::domains = {{"fidonet", "outbound", "nodelist", "1-6"}};
    ftn::ownAddress = {2, 101, 1};
  }
  ~GeneratedNodelist() { fs::remove_all(dir); }
};

GeneratedNodelist& generated() {
  static GeneratedNodelist list;
  return list;
}

int run(std::vector<std::string> argv) {
  platform::ChildSpec child{.argv = std::move(argv), .terminal = platform::ChildTerminal::NONE};
  return platform::runAndWait(child);
}

// Each compile as a new week's list: another day number, so that the files
// get new names, as they do from cron (the other day's files are removed).
std::string nextDay() {
  static int day = 0;
  return std::to_string(day++ % 2 + 17);
}

void BM_CompileWithTalmirNlc(benchmark::State& state) {
  auto& g = generated();
  for (auto _ : state)
    if (run({TALMIR_NLC_BINARY, "--day", nextDay(), g.nodelist, g.dir + "nodelist"}) != 0)
      state.SkipWithError("talmir-nlc failed");
}

void BM_CompileInProcess(benchmark::State& state) {
  auto& g = generated();
  for (auto _ : state) {
    std::ostringstream out, err;
    if (nodelist::runCompiler({"--day", nextDay(), g.nodelist, g.dir + "nodelist"}, out, err) != 0)
      state.SkipWithError("failed");
  }
}

void BM_WcLines(benchmark::State& state) {
  auto& g = generated();
  for (auto _ : state)
    if (run({"wc", "-l", g.nodelist}) != 0) state.SkipWithError("wc failed");
}

void BM_LookupByAddress(benchmark::State& state) {
  generated();
  const ftn::FtnAddress address = ftn::parseAddress("5:180/99", false);
  for (auto _ : state) {
    nodelist::NodeInfo info;
    if (nodelist::lookupIndex(address, info) != nodelist::LOOKUP_FOUND) state.SkipWithError("not found");
    benchmark::DoNotOptimize(info.sysop.data());
  }
}

// The compile benchmarks leave day 17's or day 18's files.
std::string userlist() {
  return nodelist::newestNumberedFile(generated().dir, "nodelist", nodelist::USERLIST_KIND);
}

void BM_UserlistSearch(benchmark::State& state, const char* name, size_t matches) {
  const std::string path = userlist();
  for (auto _ : state)
    if (nodelist::findUsers(path, name).size() != matches) state.SkipWithError("wrong match count");
}

void BM_GrepUserlist(benchmark::State& state, const char* name) {
  const std::string path = userlist();
  for (auto _ : state) run({"grep", "-i", name, path});
}

BENCHMARK(BM_CompileWithTalmirNlc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByAddress)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UserlistSearch, common_name, "Michael", nodelist::MAX_USER_MATCHES)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GrepUserlist, common_name, "Michael")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UserlistSearch, absent_name, "Zebedee", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GrepUserlist, absent_name, "Zebedee")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
