#include "monitor/pipe_reader.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "monitor/line_entry.h"
#include "monitor/pipe_line.h"
#include "platform/status_pipe.h"
#include "platform/sync.h"

namespace talmir::monitor {

namespace {

struct PipeReaders {
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  platform::EventSemaphore stop;  // posted with stopping, so that waits end at once
  LineFeed feed;
};

PipeReaders readers;

void feedLine(std::string_view text, size_t index) { readers.feed(text, index); }

// Waits until the pipe can be opened; false when the line is given up or the
// readers are stopping.
bool openMailerPipe(size_t index, platform::StatusPipe& pipe) {
  const std::string& path = lines[index].pipeName;
  bool waitLogged = false;
  while (!readers.stopping) {
    switch (platform::openStatusPipe(pipe, path)) {
      case platform::PipeOpenResult::OPENED:
        return true;
      case platform::PipeOpenResult::FAILED:
        feedLine("~DOS error, opening pipe\n", index);
        return false;
      case platform::PipeOpenResult::NOT_THERE:
        if (!waitLogged) core::writeLog("~Waiting for pipe: " + path);
        waitLogged = true;
        if (platform::waitEventSem(readers.stop, PIPE_RETRY_MS)) return false;
        break;
    }
  }
  return false;
}

// Hands on every line until the other side goes away or the readers stop.
// The first line is a status line like any other (a mailer need not greet):
// it is parsed and shown as it came, and the connection is said on the screen.
void readUntilClosed(size_t index, platform::StatusPipe& pipe) {
  bool first = true;
  std::string text;
  while (!readers.stopping) {
    auto result = platform::readStatusLine(pipe, text, PIPE_MESSAGE_MAX, PIPE_POLL_MS);
    if (result == platform::PipeReadResult::CLOSED) return;
    if (result == platform::PipeReadResult::NO_LINE) continue;
    if (first) core::writeLog("~Connected to: " + lines[index].pipeName);
    first = false;
    feedLine(text, index);
  }
}

void runPipeReader(size_t index) {
  while (!readers.stopping) {
    platform::StatusPipe pipe;
    if (!openMailerPipe(index, pipe)) return;
    readUntilClosed(index, pipe);
  }
}

}  // namespace

void startPipeReaders(LineFeed feed) {
  if (!readers.threads.empty()) return;
  readers.feed = feed ? std::move(feed) : LineFeed(handlePipeLine);
  readers.stopping = false;
  platform::resetEventSem(readers.stop);
  for (size_t i = 0; i < lines.size(); ++i)
    readers.threads.push_back(platform::startThread(
        "pipe reader", [i] { runPipeReader(i); }, true));
}

void stopPipeReaders() {
  readers.stopping = true;
  platform::postEventSem(readers.stop);
  for (auto& thread : readers.threads) platform::joinThread(thread);
  readers.threads.clear();
}

bool pipeReadersRunning() { return !readers.threads.empty(); }

}  // namespace talmir::monitor
