// A power cut some seconds after a command: on a scratch ext4 in a loop
// device, the command runs, the file system is shut down without flushing
// its log (FS_IOC_SHUTDOWN, as a power failure leaves it) after the metadata
// commit that keeps renames but before data is written back on its own, and
// is mounted again. Nothing the command had done may be lost: joins into new
// names, a new flow file and request list, the history import with its
// position, the nodelist index. Needs root and a loop device (CI has them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "outbound_inventory.h"
#include "support/nodelist_setup.h"
#include "support/test_support.h"

#ifndef FS_IOC_SHUTDOWN
#define FS_IOC_SHUTDOWN _IOR('X', 125, uint32_t)
#endif

namespace talmir::crash_test {
namespace {

using testing::readFile;
using testing::RunResult;
using testing::TempDir;
using testing::writeFile;

constexpr uint32_t SHUTDOWN_NO_LOG_FLUSH = 2;
// ext4 commits its metadata every 5 s and writes unsynced data back after 30 s.
constexpr auto CUT_AFTER = std::chrono::seconds(7);

bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string shellOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A 64 MB ext4 image in a loop device, mounted below a temporary directory.
struct ScratchDisk {
  TempDir dir;
  std::string image = dir.path + "disk.img", mountPoint = dir.path + "mnt/", device;
  bool mounted = false;

  std::string setUp() {
    if (::geteuid() != 0) return "needs root for a loop device";
    std::filesystem::create_directories(mountPoint);
    if (!shell("truncate -s 64M " + image) || !shell("mkfs.ext4 -q -F " + image))
      return "mkfs.ext4 is missing or failed";
    device = shellOutput("losetup -f --show " + image + " 2>/dev/null");
    if (device.empty()) return "no loop device can be attached here";
    if (!mount()) return "the loop device cannot be mounted here";
    return "";
  }
  bool mount() { return mounted = shell("mount -t ext4 " + device + " " + mountPoint); }
  bool cutPower() {
    int fd = ::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY);
    uint32_t flag = SHUTDOWN_NO_LOG_FLUSH;
    bool cut = fd >= 0 && ::ioctl(fd, FS_IOC_SHUTDOWN, &flag) == 0;
    if (fd >= 0) ::close(fd);
    mounted = !(cut && shell("umount " + mountPoint));
    return cut && !mounted;
  }
  ~ScratchDisk() {
    if (mounted) shell("umount -l " + mountPoint);
    if (!device.empty()) shell("losetup -d " + device);
  }
};

std::string nodelist() {
  return testing::withListCrc(";A Nodelist for Friday, January 17, 2025 -- Day number 017 : 12345\r\n"
                              "Zone,2,Europe,Brussels,Zed_Smith,32-2-555-0100,33600,CM\r\n"
                              "Host,450,Net_450,Berlin,Hans_Host,49-30-100,33600,CM\r\n"
                              ",1,Plain_Node,Spandau,Karl_Smithson,49-30-201,300,\r\n");
}

TEST(PowerCut, NothingACommandDidIsLostWhenThePowerFailsSecondsLater) {
  ScratchDisk disk;
  if (std::string why = disk.setUp(); !why.empty()) GTEST_SKIP() << "no power-cut test: " << why;
  const std::string root = disk.mountPoint, out = root + "out/";
  writeCrashFixture(root);
  // Eight nodes, each with a hold packet, a normal packet and a hold flow
  // file: CHANGE * C joins them into new crash names.
  for (int node = 10; node < 18; ++node) {
    std::string base = out + "01c200" + std::to_string(node);
    writeFile(base + ".hut", fixturePacket({node * 10 + 1, node * 10 + 2}));
    writeFile(base + ".out", fixturePacket({node * 10 + 3}));
    writeFile(base + ".hlo", root + "files/a.txt\r\n");
  }
  writeFile(root + "TALMIR.CFG", readFile(root + "TALMIR.CFG") + "history yes\nHistorypath " + root +
                                     "\nBinkdLog " + root + "binkd.log\n");
  writeFile(root + "binkd.log",
            readFile(std::string(TALMIR_SOURCE_DIR) + "/tests/fixtures/binkd/binkd-1.1a-session-log.txt"));
  writeFile(root + "NODELIST.017", nodelist());
  ASSERT_TRUE(shell("sync -f " + root)) << "the fixture must be on the disk before the commands";

  const std::vector<std::vector<std::string>> commands = {
      {"CHANGE", "2:450/*", "*", "C"},
      {"SEND", "2:450/30", "C", root + "files/d.txt"},
      {"REQUEST", "2:450/31", "FILES"},
      {"BINKDLOG"},
  };
  for (const auto& command : commands) {
    RunResult run = testing::runTalmir(command, root);
    ASSERT_EQ(run.exitCode, 0) << command[0] << run.out << run.err;
  }
  RunResult nlc = testing::runProgram(TALMIR_NLC_BINARY, {root + "NODELIST.017", root + "nodelist"}, root, {}, 60);
  ASSERT_EQ(nlc.exitCode, 0) << nlc.out << nlc.err;

  Inventory before = takeInventory(root);
  ASSERT_TRUE(before.files.count("out/01c20010.cut")) << "the joins did not run";
  std::map<std::string, std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(root))
    if (entry.is_regular_file()) kept[entry.path().filename()] = readFile(entry.path());

  std::this_thread::sleep_for(CUT_AFTER);
  ASSERT_TRUE(disk.cutPower()) << "the file system could not be shut down";
  ASSERT_TRUE(disk.mount());

  Inventory after = takeInventory(root);
  EXPECT_EQ(after.files, before.files);
  EXPECT_TRUE(after.putAside.empty()) << after.putAside.size() << " items only in the work directory";
  EXPECT_TRUE(after.torn.empty());
  for (const auto& [name, content] : kept) {
    if (name != "talmir.log") {
      EXPECT_TRUE(readFile(root + name) == content) << name << " lost its content";
    }
  }
}

}  // namespace
}  // namespace talmir::crash_test
