// The pipe readers against real status feeds: the status_feed program on a
// Unix socket, and FIFOs written by the test.
#include "monitor/pipe_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/app_state.h"
#include "core/log.h"
#include "monitor/monitor_fixture.h"
#include "monitor/session_parser.h"
#include "monitor/session_update.h"
#include "support/feed_server.h"
#include "support/test_support.h"

using namespace talmir;
namespace tt = talmir::testing;

namespace {

// Everything the readers hand on and every screen log line, as they come.
struct Recorder {
  std::mutex mutex;
  std::vector<std::pair<size_t, std::string>> lines;
  std::vector<std::string> logged;

  monitor::LineFeed feed() {
    return [this](std::string_view text, size_t index) {
      std::lock_guard lock(mutex);
      lines.emplace_back(index, std::string(text));
    };
  }
  std::vector<std::string> of(size_t index) {
    std::lock_guard lock(mutex);
    std::vector<std::string> texts;
    for (const auto& [i, text] : lines)
      if (i == index) texts.push_back(text);
    return texts;
  }
  bool waitForCount(size_t index, size_t count, int seconds = 10) {
    return tt::waitUntil([&] { return of(index).size() >= count; }, seconds);
  }
  int waitsLogged(const std::string& path) {
    std::lock_guard lock(mutex);
    int count = 0;
    for (const auto& line : logged) count += line.find("Waiting for pipe: " + path) != std::string::npos;
    return count;
  }
  int connectsLogged(const std::string& path) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count_if(logged.begin(), logged.end(), [&](const std::string& line) {
      return line.ends_with("Connected to: " + path);
    }));
  }
};

struct PipeReaderTest : ::testing::Test {
  tt::TempDir dir;
  tt::MonitorLines fixture;
  Recorder recorder;

  void SetUp() override {
    fixture.install(tt::twoPipes(dir.path));
    core::appState.batchMode = false;
    core::setOverviewSink([this](const std::string& line, uint8_t) {
      std::lock_guard lock(recorder.mutex);
      recorder.logged.push_back(line);
    });
  }
  void TearDown() override {
    monitor::stopPipeReaders();
    core::setOverviewSink({});
    fixture.remove();
  }
  std::string path(size_t index) { return monitor::lines[index].pipeName; }
  std::unique_ptr<tt::FeedServer> serve(size_t index, const std::string& script, bool packets = false) {
    auto server = std::make_unique<tt::FeedServer>(STATUS_FEED_BINARY, path(index), script, packets);
    EXPECT_TRUE(server->waitListening());
    return server;
  }
};

std::string lineOf(char c, size_t n) { return std::string(n, c); }

}  // namespace

TEST_F(PipeReaderTest, WaitsOnceThenConnectsWithTheGreeting) {
  monitor::startPipeReaders(recorder.feed());
  // Several attempts pass while the mailer is not there; the wait is logged once.
  ASSERT_TRUE(tt::waitUntil([&] { return recorder.waitsLogged(path(0)) == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * monitor::PIPE_RETRY_MS));
  auto server = serve(0, "send Xenia Mailer 1.99 ready\nsend " + tt::statusLine("Mailing (2:240/5)") +
                             "send " + tt::statusLine("No connect"));
  ASSERT_TRUE(recorder.waitForCount(0, 3));
  auto lines = recorder.of(0);
  EXPECT_EQ(lines[0], "Xenia Mailer 1.99 ready\n");
  EXPECT_EQ(recorder.connectsLogged(path(0)), 1);
  EXPECT_EQ(lines[1], tt::statusLine("Mailing (2:240/5)"));
  EXPECT_EQ(lines[2], tt::statusLine("No connect"));
  EXPECT_EQ(recorder.waitsLogged(path(0)), 1);
  EXPECT_TRUE(recorder.of(1).empty());  // the other line still waits for its own pipe
}

// A mailer that sends no greeting: its first line opens the session, and
// the session is recorded when it ends.
TEST_F(PipeReaderTest, TheFirstLineAfterAConnectionIsParsedLikeAnyOther) {
  std::mutex mutex;
  monitor::LiveState state;
  std::vector<history::SessionRecord> ended;
  auto server = serve(0, "send " + tt::statusLine("Incoming call at 33600") + "send " +
                             tt::statusLine("Address: 2:240/5") + "send " + tt::statusLine("Connection for 01:02"));
  monitor::startPipeReaders([&](std::string_view text, size_t) {
    std::lock_guard lock(mutex);
    auto event = monitor::parseStatusLine(text);
    if (!event) return;
    auto change = monitor::applyEvent(state, *event, 0);
    if (change.ended) ended.push_back(*change.ended);
  });
  ASSERT_TRUE(tt::waitUntil([&] {
    std::lock_guard lock(mutex);
    return !ended.empty();
  }));
  EXPECT_EQ(ended[0].speed, 33600u);
  EXPECT_EQ(ended[0].address.node, 5);
  EXPECT_EQ(ended[0].duration, "01:02");
}

TEST_F(PipeReaderTest, ReconnectsWhenTheMailerRestartsOrHangsUp) {
  auto first = serve(0, "send hello\nsend one\nhangup\nsend again\nsend two");
  monitor::startPipeReaders(recorder.feed());
  ASSERT_TRUE(recorder.waitForCount(0, 4));
  first->kill();  // the socket file stays behind, nobody listens on it
  ASSERT_TRUE(tt::waitUntil([&] { return recorder.waitsLogged(path(0)) == 1; }));
  auto second = serve(0, "send back\nsend three");
  ASSERT_TRUE(recorder.waitForCount(0, 6));
  EXPECT_EQ(recorder.of(0), (std::vector<std::string>{"hello\n", "one\n", "again\n", "two\n", "back\n", "three\n"}));
  EXPECT_EQ(recorder.connectsLogged(path(0)), 3);
  EXPECT_EQ(recorder.waitsLogged(path(0)), 1);
}

TEST_F(PipeReaderTest, LongLinesAreCutAndEveryLineEndsInALineFeed) {
  auto server = serve(0, "send " + lineOf('g', 100) + "\nsend " + lineOf('x', 300) + "\nsend after\nsend\n" +
                             "raw crlf\r\nsend\nraw tail");
  monitor::startPipeReaders(recorder.feed());
  ASSERT_TRUE(recorder.waitForCount(0, 5));
  // The last line has no line feed; it comes when the feed ends.
  server->kill();
  ASSERT_TRUE(recorder.waitForCount(0, 6));
  auto lines = recorder.of(0);
  EXPECT_EQ(lines[0], lineOf('g', 100) + "\n");  // the first line is not cut shorter than the rest
  EXPECT_EQ(lines[1], lineOf('x', monitor::PIPE_MESSAGE_MAX) + "\n");
  EXPECT_EQ(lines[2], "after\n");
  EXPECT_EQ(lines[3], "\n");
  EXPECT_EQ(lines[4], "crlf\n");
  EXPECT_EQ(lines[5], "tail\n");
}

TEST_F(PipeReaderTest, PacketSocketsCarryOneLinePerPacket) {
  auto server = serve(0, "send hi\nsend one\nraw two\n", true);
  monitor::startPipeReaders(recorder.feed());
  ASSERT_TRUE(recorder.waitForCount(0, 3));
  EXPECT_EQ(recorder.of(0), (std::vector<std::string>{"hi\n", "one\n", "two\n"}));
}

TEST_F(PipeReaderTest, AFloodArrivesWholeAndInOrder) {
  const std::string text = tt::statusLine("Sent-Z").substr(0, 29);
  auto server = serve(0, "send hi\nflood 20000 " + text);
  monitor::startPipeReaders(recorder.feed());
  ASSERT_TRUE(recorder.waitForCount(0, 20001, 30));
  auto lines = recorder.of(0);
  EXPECT_EQ(lines.size(), 20001u);
  EXPECT_EQ(lines.back(), text + "\n");
}

TEST_F(PipeReaderTest, FifoWritersComeAndGo) {
  monitor::startPipeReaders(recorder.feed());
  for (const char* text : {"first\nline a\n", "second\nline b"}) {
    // Each mailer start makes its FIFO anew; a writer on the old one could
    // otherwise meet the reader before it has seen the last writer leave.
    unlink(path(1).c_str());
    ASSERT_EQ(mkfifo(path(1).c_str(), 0600), 0);
    int fd = open(path(1).c_str(), O_WRONLY);  // waits for the reader
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text, strlen(text)), static_cast<ssize_t>(strlen(text)));
    close(fd);
    ASSERT_TRUE(recorder.waitForCount(1, text[0] == 'f' ? 2 : 4));
  }
  EXPECT_EQ(recorder.of(1),
            (std::vector<std::string>{"first\n", "line a\n", "second\n", "line b\n"}));
}

TEST_F(PipeReaderTest, APathThatIsNoPipeGivesTheLineUp) {
  tt::writeFile(path(0), "a regular file\n");
  monitor::startPipeReaders(recorder.feed());
  ASSERT_TRUE(recorder.waitForCount(0, 1));
  auto server = serve(1, "send other line");
  ASSERT_TRUE(recorder.waitForCount(1, 1));
  EXPECT_EQ(recorder.of(0), (std::vector<std::string>{"~DOS error, opening pipe\n"}));
}

TEST_F(PipeReaderTest, StopEndsReadersPromptlyWhileWaitingAndWhileConnected) {
  auto server = serve(1, "send hi");  // connected and silent; line 0 waits for its pipe
  monitor::startPipeReaders(recorder.feed());
  ASSERT_TRUE(recorder.waitForCount(1, 1));
  ASSERT_TRUE(tt::waitUntil([&] { return recorder.waitsLogged(path(0)) == 1; }));
  auto start = std::chrono::steady_clock::now();
  monitor::stopPipeReaders();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(monitor::pipeReadersRunning());
}
