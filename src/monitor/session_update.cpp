#include "monitor/session_update.h"

#include "core/text.h"
#include "history/status_line.h"
#include "monitor/session_parser.h"
#include "monitor/transfers.h"

namespace talmir::monitor {

namespace {

bool isZero(const ftn::FtnAddress& a) { return a.zone == 0 && a.net == 0 && a.node == 0 && a.point == 0; }

history::SessionRecord clearedRecord() {
  history::SessionRecord record;
  record.address = ftn::FtnAddress{0, 0, 0, 0, 0};
  record.duration.clear();
  return record;
}

struct Update {
  LiveState& state;
  const LineEvent& line;
  int64_t now;
  SessionChange change;
};

void begin(Update& u, int32_t sessionState, bool connected, uint32_t speed) {
  LiveState& state = u.state;
  state.session = clearedRecord();
  state.sessionState = sessionState;
  state.dialledNumber.clear();
  auto& s = state.session;
  s.flags = static_cast<uint16_t>(sessionState);
  s.duration = "00:00";
  s.timeStamp = core::cutText(u.line.stamp, history::STATUS_STAMP_LENGTH);
  s.speed = connected ? speed : 0;
  state.sessionStart = connected ? u.now : 0;
  state.sendKind = state.receiveKind = TRANSFER_NONE;
  state.sendSize = state.receiveSize = 0;
  u.change.changed = true;
}

void applyWhileIdle(Update& u) {
  if (const auto* begun = std::get_if<SessionBegun>(&u.line.event)) {
    begin(u, begun->state == SESSION_INCOMING ? SESSION_INCOMING : SESSION_OUTGOING, begun->connected,
          begun->speed);
    if (begun->address) u.state.session.address = *begun->address;
  } else if (const auto* connected = std::get_if<Connected>(&u.line.event)) {
    begin(u, SESSION_OUTGOING, true, connected->speed);
  }
}

struct InSession {
  Update& u;

  void operator()(const SessionBegun&) {}  // a session already runs
  void operator()(const AddressKnown& e) {
    // An outgoing session keeps the address it called.
    if (u.state.sessionState == SESSION_OUTGOING && !isZero(u.state.session.address)) return;
    u.state.session.address = e.address;
  }
  void operator()(const Connected& e) {
    u.state.session.speed = e.speed;
    u.state.sessionStart = u.now;
  }
  void operator()(const Dialled& e) {
    u.state.dialledNumber = core::cutText(e.number, DIALLED_NUMBER_MAX);
    splitDialledNumber(u.state.dialledNumber, u.state.session.countryCode, u.state.session.areaCode);
  }
  void operator()(const Secured&) { u.state.session.flags |= history::SESSION_FLAG_SECURE; }
  void operator()(const ErrorReported&) { u.state.session.flags |= history::SESSION_FLAG_FAILED; }
  void operator()(const TransferBegun& e) { beginTransfer(u.state, e); }
  void operator()(const TransferEnded& e) { endTransfer(u.state, e); }
  void operator()(const SessionEnded& e) {
    LiveState& state = u.state;
    state.sessionState = SESSION_IDLE;
    if (e.result == SessionResult::NO_CONNECT || e.result == SessionResult::ABORTED) {
      state.session = clearedRecord();
      return;
    }
    auto& s = state.session;
    if (e.result == SessionResult::FAILED) s.flags |= history::SESSION_FLAG_FAILED;
    if (!(s.flags & history::SESSION_FLAG_FAILED)) s.flags |= history::SESSION_FLAG_COMPLETE;
    if (!e.duration.empty()) s.duration = core::cutText(e.duration, history::SESSION_DURATION_MAX);
    u.change.ended = s;
  }
};

}  // namespace

SessionChange applyEvent(LiveState& state, const LineEvent& event, int64_t now) {
  Update u{state, event, now, {}};
  if (state.sessionState == SESSION_IDLE) {
    applyWhileIdle(u);
    return u.change;
  }
  if (std::holds_alternative<SessionBegun>(event.event)) return u.change;
  std::visit(InSession{u}, event.event);
  u.change.changed = true;
  return u.change;
}

}  // namespace talmir::monitor
