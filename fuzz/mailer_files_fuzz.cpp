// The mailer's files beside the mail as TALMIR reads them: a .try's counters and
// reason, an .sts's numbers, the process id a busy flag or pid file starts with, and the detail
// view's lines made of them. Nothing read may put a control character on the
// screen or name an impossible process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "outbound/mailer_state.h"
#include "views/mailer_state_text.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto tries = outbound::parseCallTries(bytes);
  check(tries.has_value() == (size >= 4));
  if (tries) {
    check(tries->ok == (data[0] | data[1] << 8) && tries->bad == (data[2] | data[3] << 8));
    check(tries->reason.size() <= 255 && printable(tries->reason));
  }
  // ifcico's .sts: three numbers or nothing.
  if (auto status = outbound::parseCallStatus(bytes)) check(status->lastCall >= 0 && status->code >= 0);
  long pid = outbound::processIdIn(bytes);
  check(pid >= 0 && pid <= 0x7FFFFFFF);

  outbound::MailerState state;
  state.tries = tries;
  state.holdUntil = static_cast<int64_t>(size) * 1000;
  views::MailerStateText text = views::mailerStateText(state, 0);
  check(printable(text.calls) && printable(text.hold));
  check(text.calls.empty() == !tries.has_value());
  return 0;
}
