// The one thread that draws. Once a thread claims the screen, every call that
// changes the grid or the cursor checks, in debug builds, that it runs on that
// thread, and aborts naming the cause when it does not: a draw from another
// thread is a fault to find at once, not a race to meet in the field.
// Without a claim (tests that hand the screen from thread to thread) nothing
// is checked.
#pragma once

#include <thread>

namespace talmir::platform {

// The calling thread draws from now on.
void claimDrawing();
// No thread is checked any more; initConsole does this too.
void releaseDrawing();
// True on the claiming thread, and on every thread while nothing is claimed.
bool onDrawingThread();

// What a draw call checks first (debug builds); aborts with a message off
// the drawing thread.
void checkDrawingThread(const char* call);

// Hands the screen to the calling thread for as long as it lives and back to
// the thread that had it afterwards: a call run on another thread in the
// drawing thread's stead (tests do this with the toolkit's loops).
struct DrawingLoan {
  DrawingLoan();
  ~DrawingLoan();
  DrawingLoan(const DrawingLoan&) = delete;
  DrawingLoan& operator=(const DrawingLoan&) = delete;
  std::thread::id lender;
};

}  // namespace talmir::platform
