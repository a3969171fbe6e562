// A packet of 10,000 and of 100,000 messages indexed and its message list
// built, as the packet viewer does before it shows anything, against `cat` of
// the same file to /dev/null. Both read a file the page cache holds; the
// goal is to stay within twice the time of cat. The subjects are CP866 and
// say so in a kludge: the list decodes them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "packet_screens/message_list.h"
#include "packets/packet_file.h"
#include "packets/packet_index.h"

namespace {

using namespace talmir::packets;

void word(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Messages of about a kilobyte of text, as echomail runs: kludges (its
// character set among them), twenty lines of text, tear line and origin;
// subjects in CP866.
std::string message(size_t n) {
  std::string m;
  for (uint16_t v : {2, 100, 16, 450, 450, 0, 0}) word(m, v);
  m += std::string("16 Dec 26  21:30:00") + '\0';
  m += "All" + std::string(1, '\0');
  m += "Sysop number " + std::to_string(n % 997) + '\0';
  m += "Re: \x92\xa5\xac\xa0 \xaf\xa8\xe1\xec\xac\xa0 " + std::to_string(n) + '\0';
  m += "AREA:NET450.LOCAL\r\x01MSGID: 2:450/100 " + std::to_string(n) + "\r\x01" "CHRS: CP866 2\r";
  for (int line = 0; line < 20; ++line) m += "A line of text in the message body, of some fifty chars.\r";
  m += "--- TALMIR\r * Origin: Benchmark (2:450/100)\r";
  m += '\0';
  return m;
}

const std::string& packetFile(size_t messages) {
  static std::map<size_t, std::string> files;
  auto found = files.find(messages);
  if (found != files.end()) return found->second;
  std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/talmir-bench-" +
                     std::to_string(getpid()) + "-" + std::to_string(messages) + ".pkt";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string(58, '\0');
  for (size_t i = 0; i < messages; ++i) out << message(i);
  out << std::string(2, '\0');
  out.close();
  std::atexit([] {
    for (const auto& [count, file] : files) std::remove(file.c_str());
  });
  return files[messages] = path;
}

// The list's text on an 80-column screen.
constexpr int LIST_WIDTH = 74;

void BM_IndexAndListPacket(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::string& path = packetFile(count);
  for (auto _ : state) {
    OpenPacket packet;
    PacketIndex index;
    if (openPacket(path, packet) != 0 || indexPacket(sourceOf(packet), index) != INDEX_OK)
      state.SkipWithError("packet not read");
    talmir::ui::ListItems rows = messageListRows(index, LIST_WIDTH, talmir::charset::Charset::CP437, {});
    if (rows.size() != count) state.SkipWithError("wrong message count");
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          std::ifstream(path, std::ios::ate).tellg());
}

// The index alone, to tell its share from the list's.
void BM_IndexPacket(benchmark::State& state) {
  const std::string& path = packetFile(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    OpenPacket packet;
    PacketIndex index;
    if (openPacket(path, packet) != 0 || indexPacket(sourceOf(packet), index) != INDEX_OK)
      state.SkipWithError("packet not read");
    benchmark::DoNotOptimize(index.messages.data());
  }
}

void BM_CatPacket(benchmark::State& state) {
  const std::string& path = packetFile(static_cast<size_t>(state.range(0)));
  const std::string command = "cat '" + path + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          std::ifstream(path, std::ios::ate).tellg());
}

}  // namespace

BENCHMARK(BM_CatPacket)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexAndListPacket)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexPacket)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
