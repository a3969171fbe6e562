// Event semaphores and queues between threads.
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace talmir::platform {
namespace {

using namespace std::chrono_literals;

TEST(EventSemaphore, StaysPostedUntilResetAndCountsThePosts) {
  EventSemaphore sem;
  EXPECT_FALSE(waitEventSem(sem, 0));
  postEventSem(sem);
  postEventSem(sem);
  EXPECT_TRUE(waitEventSem(sem, 0));
  EXPECT_TRUE(waitEventSem(sem, WAIT_FOREVER));  // waiting does not consume it
  EXPECT_EQ(queryEventSem(sem), 2u);
  EXPECT_EQ(resetEventSem(sem), 2u);
  EXPECT_EQ(resetEventSem(sem), 0u);
  EXPECT_FALSE(waitEventSem(sem, 20));
}

TEST(EventSemaphore, OnePostReleasesEveryWaiter) {
  EventSemaphore sem;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (waitEventSem(sem, WAIT_FOREVER)) ++released;
    });
  std::this_thread::sleep_for(20ms);
  postEventSem(sem);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released, 4);
}

// The hand-over of the input thread: reset key-done, store, post wake-up,
// wait for key-done; the loop waits on wake-up, resets it, takes the code and
// posts key-done. No code may be lost or seen twice.
TEST(EventSemaphore, HandOverOfCodesBetweenTwoThreadsLosesNothing) {
  EventSemaphore wakeUp, keyDone;
  std::atomic<int> pending{0};
  constexpr int COUNT = 500;
  std::thread producer([&] {
    for (int code = 1; code <= COUNT; ++code) {
      resetEventSem(keyDone);
      pending = code;
      postEventSem(wakeUp);
      waitEventSem(keyDone, WAIT_FOREVER);
    }
  });
  std::vector<int> seen;
  while (static_cast<int>(seen.size()) < COUNT) {
    ASSERT_TRUE(waitEventSem(wakeUp, 10000));
    resetEventSem(wakeUp);
    seen.push_back(pending);
    postEventSem(keyDone);
  }
  producer.join();
  for (int i = 0; i < COUNT; ++i) ASSERT_EQ(seen[i], i + 1);
}

TEST(Queue, FifoWithPeekPurgeAndCount) {
  Queue<uintptr_t> q;
  EXPECT_FALSE(readQueue(q).has_value());
  for (uintptr_t v : {7u, 8u, 9u}) writeQueue(q, v);
  EXPECT_EQ(queryQueue(q), 3u);
  EXPECT_EQ(peekQueue(q), 7u);
  EXPECT_EQ(peekQueue(q, 2), 9u);
  EXPECT_FALSE(peekQueue(q, 3).has_value());
  EXPECT_EQ(readQueue(q), 7u);
  EXPECT_EQ(readQueue(q), 8u);
  purgeQueue(q);
  EXPECT_EQ(queryQueue(q), 0u);
  EXPECT_FALSE(readQueue(q, 20).has_value());
}

TEST(Queue, ManyWritersOneReaderKeepEachWritersOrder) {
  Queue<int> q;
  constexpr int PER_WRITER = 1000;
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([&q, w] {
      for (int i = 0; i < PER_WRITER; ++i) writeQueue(q, w * PER_WRITER + i);
    });
  int last[3] = {-1, -1, -1};
  for (int n = 0; n < 3 * PER_WRITER; ++n) {
    auto value = readQueue(q, WAIT_FOREVER);
    ASSERT_TRUE(value.has_value());
    int writer = *value / PER_WRITER;
    EXPECT_GT(*value % PER_WRITER, last[writer]);
    last[writer] = *value % PER_WRITER;
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(queryQueue(q), 0u);
}

TEST(Threads, StartedThreadRunsUnderItsNameAndJoins) {
  std::string name;
  std::thread t = startThread(
      "talmir-test-thread-long",
      [&] {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
      },
      true);
  joinThread(t);
  EXPECT_FALSE(t.joinable());
  EXPECT_EQ(name, "talmir-test-thr");
  joinThread(t);  // a second join does nothing
}

}  // namespace
}  // namespace talmir::platform
