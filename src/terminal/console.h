// The text console: an in-memory grid of Unicode cells, a keyboard queue
// and a mouse queue. The terminal backend shows the grid on the terminal
// through ncursesw and fills the queues from it; the headless backend keeps
// the same grid and queues for tests, which inject input and read the screen.
//
// Coordinates are 0-based, row and column given separately. Every call works
// on the grid under one lock, which the terminal thread takes to show it; one
// thread draws (terminal/drawing_thread.h). Cells outside the grid are
// cut off (writes) or read as a blank in attribute 07; nothing wraps to the
// next row and nothing fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::platform {

// ---- cells and attributes ----------------------------------------------

// ch is a Unicode code point, WIDE_RIGHT on the right half of a wide
// character; marks are up to two combining marks drawn on ch (0 when unused;
// marks outside the Basic Multilingual Plane are dropped). attr has the
// foreground in the low four bits, the background in bits 4-6 and blink in
// bit 7. The program's own texts are code page 437 bytes, converted where
// they are written.
struct Cell {
  char32_t ch = U' ';
  uint8_t attr = 0x07;
  std::array<char16_t, 2> marks{};
  bool operator==(const Cell&) const = default;
};

constexpr char32_t WIDE_RIGHT = 0;

// ---- keys ---------------------------------------------------------------

// One key as the keyboard gives it: a character key has its Unicode
// character in `ch` (scan 0; control keys keep their ASCII codes); an
// extended key has ch 0 and its PC scan code in `scan`. The toolkit's "a 0
// byte followed by the scan code" is therefore key.ch == 0 followed by
// key.scan.
struct Key {
  char32_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

constexpr bool isExtended(Key k) { return k.ch == 0; }
constexpr Key charKey(char32_t ch) { return Key{ch, 0}; }
// The code page 437 byte of a character key, which the program's key tables
// and its code page 437 fields compare with; 0 for an extended key and for
// characters the code page lacks.
uint8_t keyByte(Key k);
// The key that types a code page 437 byte: ASCII and control bytes as
// themselves, the others as their glyph.
Key cp437Key(uint8_t byte);
constexpr Key extendedKey(uint8_t scan) { return Key{0, scan}; }

// Character codes.
constexpr uint8_t CH_BACKSPACE = 0x08;
constexpr uint8_t CH_TAB = 0x09;
constexpr uint8_t CH_ENTER = 0x0D;
constexpr uint8_t CH_ESCAPE = 0x1B;

// Scan codes of the extended keys.
constexpr uint8_t SCAN_F1 = 0x3B;  // F1..F10 are 3B..44
constexpr uint8_t SCAN_F10 = 0x44;
constexpr uint8_t SCAN_F11 = 0x85;
constexpr uint8_t SCAN_F12 = 0x86;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PGDN = 0x51;
constexpr uint8_t SCAN_INSERT = 0x52;
constexpr uint8_t SCAN_DELETE = 0x53;
// A bracketed paste begins and ends: the terminal layer queues these two, the
// keyboard queue takes them as marks and hands them to no reader.
constexpr uint8_t SCAN_PASTE_BEGIN = 0xF0;
constexpr uint8_t SCAN_PASTE_END = 0xF1;

// Scan code of Alt and a letter (either case); 0 for anything but A-Z.
uint8_t altLetterScan(char letter);

// ---- mouse --------------------------------------------------------------

// Event state bits as the mouse queue reports them.
constexpr uint16_t MOUSE_MOVE = 0x01;        // movement, no button down
constexpr uint16_t MOUSE_LEFT_MOVE = 0x02;   // movement, left button down
constexpr uint16_t MOUSE_LEFT = 0x04;        // left button pressed
constexpr uint16_t MOUSE_RIGHT_MOVE = 0x08;  // movement, right button down
constexpr uint16_t MOUSE_RIGHT = 0x10;       // right button pressed
constexpr uint16_t MOUSE_MIDDLE_MOVE = 0x20;
constexpr uint16_t MOUSE_MIDDLE = 0x40;
constexpr uint16_t MOUSE_WHEEL_UP = 0x80;  // one notch of the wheel
constexpr uint16_t MOUSE_WHEEL_DOWN = 0x100;
constexpr uint16_t MOUSE_WHEEL = MOUSE_WHEEL_UP | MOUSE_WHEEL_DOWN;
// The masks the toolkit uses: buttons (and the wheel) only, and buttons with
// plain movement.
constexpr uint16_t MOUSE_MASK_BUTTONS = 0x7E | MOUSE_WHEEL;
constexpr uint16_t MOUSE_MASK_ALL = 0x7F | MOUSE_WHEEL;

struct MouseEvent {
  uint16_t state = 0;
  uint16_t row = 0;
  uint16_t col = 0;
  bool operator==(const MouseEvent&) const = default;
};

struct ScreenPos {
  uint16_t row = 0;
  uint16_t col = 0;
  bool operator==(const ScreenPos&) const = default;
};

// ---- start and end ------------------------------------------------------

enum class ConsoleBackend { Terminal, Headless };

struct ConsoleOptions {
  ConsoleBackend backend = ConsoleBackend::Terminal;
  // Headless only: the grid size, whether a mouse is present, and whether
  // setScreenMode is granted (the terminal backend asks the terminal).
  uint16_t rows = 25;
  uint16_t cols = 80;
  bool mouse = true;
  bool acceptScreenMode = true;
};

// "" when standard input and output are a terminal whose TERM is known and
// can address the cursor; otherwise one line saying what is wrong.
std::string terminalProblem();

// Starts the console. The terminal backend takes the terminal's size, opens
// the mouse when the terminal reports one, and installs the handlers that give
// the terminal back on SIGINT, SIGTERM and SIGHUP and at exit. On failure
// returns false with a one-line reason in `error` and leaves the terminal as it
// was. A second start (terminal or headless) first ends the running console.
bool initConsole(const ConsoleOptions& options, std::string& error);

// True between a successful initConsole and restoreScreen.
bool consoleAvailable();
ConsoleBackend consoleBackend();

// Asks for a new size (0 keeps that dimension). The terminal backend sends the
// xterm resize request and waits briefly for the terminal to report the size;
// only then does the grid take it (contents kept where they fit, new cells
// blank). Returns false and keeps the grid when the size did not come.
bool setScreenMode(uint16_t rows, uint16_t cols);

// Gives the terminal back as it was at start: the size asked for at start,
// the screen it showed, cursor visible, mouse reporting off, the tty modes.
// Safe to call more than once; afterwards every call does nothing.
void restoreScreen();

// Lends the terminal to a program in the foreground: the tty is in its
// normal modes and the console reads no input until resumeConsole, which
// repaints the whole screen from the grid. The grid is kept and may be written
// meanwhile. Nested calls count. Headless: only counts.
void suspendConsole();
void resumeConsole();

// Draws the whole terminal again from the grid, whatever another program
// wrote on it meanwhile. Headless: only counts.
void repaintScreen();

// ---- screen ---------------------------------------------------------------

uint16_t screenRows();
uint16_t screenCols();
// How often the terminal changed its size since start. The grid already has
// the new size (what fits is kept, new cells are blank); a program that laid
// its screen out for one size compares this count to notice.
uint32_t resizeCount();

// Code page 437 bytes, each shown as its glyph in one cell.
void writeCharStrAtt(int row, int col, std::string_view text, uint8_t attr);
void writeNChar(int row, int col, uint8_t ch, int count);
// Unicode text from `col`, in at most maxColumns columns and never past the
// grid's edge: a wide character takes two cells, a combining mark joins the
// character before it, and a wide character that does not fit shows as a
// blank. Returns the columns used.
int writeTextAtt(int row, int col, std::u32string_view text, uint8_t attr, int maxColumns);
void writeNAttr(int row, int col, uint8_t attr, int count);
// Exactly `count` cells (count < 0 gives none). A run written back that cuts
// a wide character in two leaves a blank for the half it lost.
std::vector<Cell> readCellStr(int row, int col, int count);
void writeCellStr(int row, int col, std::span<const Cell> cells);

// Scroll the rectangle (inclusive corners, cut to the grid) by `lines`; the
// cells freed become `fill`. lines >= the rectangle's height (or width)
// blanks it; lines <= 0 does nothing.
void scrollUp(int top, int left, int bottom, int right, int lines, Cell fill);
void scrollDown(int top, int left, int bottom, int right, int lines, Cell fill);
void scrollLeft(int top, int left, int bottom, int right, int lines, Cell fill);
void scrollRight(int top, int left, int bottom, int right, int lines, Cell fill);

// The cursor. The terminal shows it as its normal cursor (no shape control).
void setCursorPos(int row, int col);
ScreenPos cursorPos();
void setCursorVisible(bool visible);
bool cursorVisible();

// ---- keyboard -------------------------------------------------------------

// Blocks until a key is there. After restoreScreen it returns a blank at once.
Key readKey();
// Waits at most timeoutMs (0 = not at all).
std::optional<Key> readKeyWithin(int timeoutMs);
// The next key without taking it.
std::optional<Key> peekKey();
// Puts a key in front of the queue: it is the next key read.
void pushKey(Key key);
// Drops every waiting key.
void flushKeys();
// True when the key read last came from a pasted block, not from typing.
bool lastKeyPasted();
// Waits until a key or a mouse event is waiting, or timeoutMs has passed.
bool waitForInput(int timeoutMs);
// Waits without a time limit until a key or a mouse event is waiting, the
// resize count differs from `sizeSeen`, the console ends, or
// wakeInputWaiter is called (also when that call came before the wait).
void waitForInputOrResize(uint32_t sizeSeen);
void wakeInputWaiter();

// ---- mouse ----------------------------------------------------------------

// 0 when there is no mouse; every mouse call then does nothing.
uint16_t mouseHandle();
// Events whose state has no bit in the mask are dropped. At start 0x7E.
void setMouseEventMask(uint16_t mask);
uint16_t mouseEventMask();
// The oldest event, without waiting.
std::optional<MouseEvent> readMouseEvent();
void flushMouse();
// The terminal draws its own pointer; these only keep the state.
void hideMousePointer();
void showMousePointer();
bool mousePointerShown();
// Where the last mouse event happened (the screen centre before any event);
// nothing without a mouse.
std::optional<ScreenPos> mousePointerPosition();

// ---- headless backend: what tests use -------------------------------------

namespace headless {

void injectKey(Key key);
void injectKeys(std::span<const Key> keys);
// Each byte as a character key (code page 437; control bytes as themselves).
void injectText(std::string_view text);
// Each UTF-8 character as its character key, as a UTF-8 terminal types it.
void injectUtf8(std::string_view text);
// Goes through the event mask like a real event.
void injectMouse(MouseEvent event);

// Blocks until the program has taken every injected key and mouse event and
// polls the keyboard again with nothing waiting; false after timeoutMs.
bool waitUntilInputIdle(int timeoutMs = 5000);

// The grid row as UTF-8 text (the right half of a wide character adds
// nothing), or one code page 437 byte a cell ('?' for characters the code
// page lacks).
std::string screenLine(int row);
std::string screenLineBytes(int row);
std::vector<std::string> screenLines();
// `count` characters of a row from `col`, UTF-8.
std::string screenText(int row, int col, int count);
Cell cellAt(int row, int col);

// How often suspendConsole was called since start.
int suspendCount();
// How often repaintScreen was called since start.
int repaintCount();

// The terminal changed its size: the grid takes it and resizeCount grows.
void resizeScreen(uint16_t rows, uint16_t cols);

}  // namespace headless

}  // namespace talmir::platform
