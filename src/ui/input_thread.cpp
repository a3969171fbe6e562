#include "ui/input_thread.h"

namespace talmir::ui {

InputHandover inputHandover;

namespace {

using namespace platform;

constexpr uint32_t CODE_MENU = SCAN_F10;
constexpr uint32_t CODE_HISTORY_IN = 0x17;   // Alt-I
constexpr uint32_t CODE_HISTORY_OUT = 0x18;  // Alt-O
constexpr uint32_t CODE_HISTORY_ALL = 0x1E;  // Alt-A
constexpr uint8_t CTRL_A = 0x01;
constexpr uint8_t CTRL_C = 0x03;
constexpr uint8_t CTRL_L = 0x0C;

std::optional<uint32_t> nextCode() {
  if (resizeCount() != inputHandover.screenSize) return RESIZE_CODE;
  if (mouseHandle() != 0) {
    if (std::optional<MouseEvent> event = readMouseEvent(); event && event->state != 0) {
      const ClickPlaces places{inputHandover.cols, inputHandover.listTop, inputHandover.listBottom};
      if (std::optional<MouseCode> m = mouseCode(*event, places)) {
        if (m->clickRow >= 0) inputHandover.clickRow = m->clickRow;
        return m->code;
      }
    }
  }
  if (std::optional<Key> key = readKeyWithin(0)) {
    // Pasted text may start the address field; its line ends and controls run nothing here.
    if (lastKeyPasted() && (isExtended(*key) || key->ch < 0x20)) return std::nullopt;
    return keyCode(*key);
  }
  return std::nullopt;
}

}  // namespace

std::optional<MouseCode> mouseCode(const MouseEvent& event, const ClickPlaces& p) {
  if (event.state & MOUSE_WHEEL_UP) return MouseCode{WHEEL_UP_CODE};
  if (event.state & MOUSE_WHEEL_DOWN) return MouseCode{WHEEL_DOWN_CODE};
  const bool left = event.state & MOUSE_LEFT;
  const bool right = event.state & MOUSE_RIGHT;
  const int row = event.row;
  const int col = event.col;
  if (left && row == 0) return MouseCode{CODE_MENU};
  if (col >= 1 && col <= p.cols - 2 && row >= p.listTop && row <= p.listBottom) {
    if (right) return MouseCode{RIGHT_CLICK_CODE, row};
    if (left) return MouseCode{CLICK_CODE, row};
  }
  if (left && col == p.cols - 1) {
    if (row == p.listTop - 1) return MouseCode{SCAN_UP};
    if (row == p.listBottom - 1) return MouseCode{SCAN_DOWN};
  }
  if (left && row == p.listTop - 2) {
    if (col == p.cols - 10) return MouseCode{CODE_HISTORY_IN};
    if (col == p.cols - 8) return MouseCode{CODE_HISTORY_OUT};
    if (col == p.cols - 6) return MouseCode{CODE_HISTORY_ALL};
  }
  return std::nullopt;
}

uint32_t keyCode(Key key) {
  if (isExtended(key)) return key.scan;
  // A character the code page lacks gives the typed code of 0, which runs nothing.
  const uint8_t ch = keyByte(key);
  switch (ch) {
    case CH_BACKSPACE:
    case CH_ENTER:
    case CH_ESCAPE:
    case CTRL_A:
    case ' ':
    case '+':
    case '-':
    case '?':
      return ch;
    case CTRL_C:
      return CTRL_C_CODE;
    case CTRL_L:
      return CTRL_L_CODE;
    default:
      return TYPED_CODE + ch;
  }
}

void runInputThread() {
  InputHandover& h = inputHandover;
  while (h.inputRunning) {
    std::optional<uint32_t> code;
    // Asleep until input, a new terminal size or the stop: no wake-up by the clock.
    while (h.inputRunning && !(code = nextCode())) waitForInputOrResize(h.screenSize);
    // Reset before the post, so that a loop that finishes at once cannot
    // post key-done before this thread waits for it.
    resetEventSem(h.keyDone);
    // Looked at after the reset: a stop whose key-done post the reset took
    // away would otherwise leave this thread waiting for ever.
    if (!h.inputRunning) return;
    h.pendingKey = *code;
    postEventSem(h.wakeUp);
    waitEventSem(h.keyDone, WAIT_FOREVER);
    setMouseEventMask(MOUSE_MASK_BUTTONS);
  }
}

std::thread startInputThread() {
  inputHandover.inputRunning = true;
  return startThread("input", runInputThread, true);
}

void stopInputThread(std::thread& thread) {
  inputHandover.inputRunning = false;
  postEventSem(inputHandover.keyDone);
  // Ends its wait for input; no blank is pushed to end it: one left in the
  // queue would be the next key of whoever reads after us.
  wakeInputWaiter();
  joinThread(thread);
}

}  // namespace talmir::ui
