#include "ui/main_queue.h"

#include <deque>
#include <mutex>
#include <utility>

#include "terminal/drawing_thread.h"
#include "platform/sync.h"
#include "ui/input_thread.h"

namespace talmir::ui {

namespace {

struct MainQueue {
  std::mutex mutex;  // guards items only
  std::deque<Posted> items;
  bool draining = false;  // drawing thread only
};

MainQueue& queue() {
  static MainQueue* q = new MainQueue;  // posted to until the last thread ends
  return *q;
}

// Clears `draining` however the drain ends.
struct DrainMark {
  bool& draining;
  explicit DrainMark(bool& flag) : draining(flag) { draining = true; }
  ~DrainMark() { draining = false; }
};

}  // namespace

void post(Posted item) {
  {
    std::lock_guard lock(queue().mutex);
    queue().items.push_back(std::move(item));
  }
  platform::postEventSem(inputHandover.wakeUp);
}

void postOrApply(Posted item) {
  if (!platform::onDrawingThread()) {
    post(std::move(item));
    return;
  }
  drainPosted();
  if (item.apply) item.apply(item);
}

size_t drainPosted() {
  MainQueue& q = queue();
  if (q.draining) return 0;
  DrainMark mark(q.draining);
  std::deque<Posted> items;
  {
    std::lock_guard lock(q.mutex);
    items.swap(q.items);
  }
  for (const Posted& item : items)
    if (item.apply) item.apply(item);
  return items.size();
}

size_t postedWaiting() {
  std::lock_guard lock(queue().mutex);
  return queue().items.size();
}

void discardPosted() {
  std::lock_guard lock(queue().mutex);
  queue().items.clear();
}

namespace {

BoxWork boxWork = nullptr;
bool boxWorkRunning = false;

}  // namespace

void setBoxWork(BoxWork work) { boxWork = work; }

bool keepUpInBox() {
  drainPosted();
  if (!boxWork || boxWorkRunning) return false;
  DrainMark mark(boxWorkRunning);
  return boxWork();
}

}  // namespace talmir::ui
