#include "monitor/event_text.h"

#include "history/status_line.h"

namespace talmir::monitor {

namespace {

std::string shownName(std::string_view name) {
  return std::string(name.size() > SHOWN_NAME_MAX ? name.substr(name.size() - SHOWN_NAME_MAX) : name);
}

std::string fileText(const FileTransfer& file) {
  return shownName(file.name) + " (" + std::to_string(file.size) + ")";
}

std::string endedText(const SessionEnded& e) {
  switch (e.result) {
    case SessionResult::COMPLETE:
      return "Connection for " + e.duration;
    case SessionResult::FAILED:
      return "Mail failed " + e.duration;
    case SessionResult::NO_CONNECT:
      return "No connect";
    case SessionResult::ABORTED:
      break;
  }
  return "Aborted";
}

struct Text {
  std::string operator()(const SessionBegun& e) const {
    if (e.state == SESSION_INCOMING) return "Incoming call at " + std::to_string(e.speed);
    if (e.connected) return "Connected at " + std::to_string(e.speed);
    return e.address ? "Mailing (" + ftn::formatAddress(*e.address) + ")" : "Mailing";
  }
  std::string operator()(const AddressKnown& e) const { return "Address: " + ftn::formatAddress(e.address); }
  std::string operator()(const Connected& e) const { return "Connected at " + std::to_string(e.speed); }
  std::string operator()(const Dialled& e) const { return "Dialling " + e.number; }
  std::string operator()(const Secured&) const { return "Password protected"; }
  std::string operator()(const ErrorReported&) const { return "Error during session"; }
  std::string operator()(const TransferBegun& e) const {
    if (e.direction == Direction::RECEIVE) return "ZRECV/32 " + fileText(e.file) + ", 0 min.";
    std::string local = e.localName.empty() ? std::string() : shownName(e.localName) + " ";
    return "ZSEND/32 " + local + "> " + fileText(e.file) + ", 0 min.";
  }
  std::string operator()(const TransferEnded& e) const {
    return e.direction == Direction::SEND ? "Sent-Z" : "Rcvd-Z";
  }
  std::string operator()(const SessionEnded& e) const { return endedText(e); }
};

}  // namespace

std::string eventText(const SessionEvent& event) { return std::visit(Text{}, event); }

std::string eventStatusLine(const LineEvent& event, std::string_view source) {
  return history::composeStatusLine(event.mark, event.stamp, source, eventText(event.event));
}

}  // namespace talmir::monitor
