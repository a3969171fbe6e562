#include "terminal/drawing_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace talmir::platform {

namespace {

// Default: nobody claimed the screen.
std::atomic<std::thread::id> owner{};

}  // namespace

void claimDrawing() { owner = std::this_thread::get_id(); }

void releaseDrawing() { owner = std::thread::id{}; }

bool onDrawingThread() {
  const std::thread::id claimed = owner;
  return claimed == std::thread::id{} || claimed == std::this_thread::get_id();
}

void checkDrawingThread([[maybe_unused]] const char* call) {
#ifndef NDEBUG
  if (onDrawingThread()) return;
  std::fprintf(stderr,
               "talmir: %s called off the drawing thread: only the main thread draws; other threads post "
               "to the main queue\n",
               call);
  std::abort();
#endif
}

DrawingLoan::DrawingLoan() : lender(owner) {
  if (lender != std::thread::id{}) claimDrawing();
}

DrawingLoan::~DrawingLoan() {
  if (lender != std::thread::id{}) owner = lender;
}

}  // namespace talmir::platform
