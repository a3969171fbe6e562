#include "monitor/session_parser.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/text.h"
#include "history/session_record.h"
#include "history/status_line.h"
#include "monitor/transfer_line.h"
#include "monitor/transfers.h"

namespace talmir::monitor {

namespace {

using Reader = std::optional<SessionEvent> (*)(std::string_view text, size_t phraseLength);

struct Phrase {
  std::string_view text;
  Reader read;
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The text after the phrase and the one character that follows it.
std::string_view afterPhrase(std::string_view text, size_t phraseLength) {
  size_t start = phraseLength + 1;
  return start < text.size() ? text.substr(start) : std::string_view{};
}

// The first blank-delimited word after the phrase and one character, at most 7 long.
std::string durationWord(std::string_view rest) {
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  size_t end = 0;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  return core::cutText(rest.substr(0, end), history::SESSION_DURATION_MAX);
}

std::optional<SessionEvent> mailing(std::string_view text, size_t) {
  SessionBegun begun;
  begun.state = SESSION_OUTGOING;
  size_t open = text.find('(');
  if (open != std::string_view::npos) begun.address = leadingAddress(text.substr(open + 1));
  return begun;
}

std::optional<SessionEvent> incomingCall(std::string_view text, size_t length) {
  return SessionBegun{SESSION_INCOMING, std::nullopt, true, readUnsigned32(text.substr(length))};
}

std::optional<SessionEvent> connected(std::string_view text, size_t length) {
  return Connected{readUnsigned32(text.substr(length))};
}

std::optional<SessionEvent> address(std::string_view text, size_t length) {
  auto found = leadingAddress(afterPhrase(text, length));
  if (!found) return std::nullopt;
  return AddressKnown{*found};
}

std::optional<SessionEvent> secured(std::string_view, size_t) { return Secured{}; }

std::optional<SessionEvent> dialling(std::string_view text, size_t length) {
  return Dialled{std::string(afterPhrase(text, length))};
}

template <SessionResult result>
std::optional<SessionEvent> ended(std::string_view text, size_t length) {
  if (result == SessionResult::COMPLETE || result == SessionResult::FAILED)
    return SessionEnded{result, durationWord(afterPhrase(text, length))};
  return SessionEnded{result, {}};
}

std::optional<SessionEvent> error(std::string_view, size_t) { return ErrorReported{}; }

template <Direction direction>
std::optional<SessionEvent> transferEnded(std::string_view, size_t) {
  return TransferEnded{direction, std::nullopt};
}

template <Direction direction>
std::optional<SessionEvent> transferBegun(std::string_view text, size_t length) {
  auto begun = parseTransferLine(text, direction, length);
  if (!begun) return std::nullopt;
  return *begun;
}

// In the order they are tested. Every phrase is compared with the start of
// the status text and none starts another, so the first match is the only one.
constexpr Phrase PHRASES[] = {
    {"Mailing", mailing},
    {"Incoming call at", incomingCall},
    {"Connected at", connected},
    {"Address:", address},
    {"Password protected", secured},
    {"Dialling", dialling},
    {"Incoming session for", ended<SessionResult::COMPLETE>},
    {"Connection for", ended<SessionResult::COMPLETE>},
    {"Mail failed", ended<SessionResult::FAILED>},
    {"Aborted", ended<SessionResult::ABORTED>},
    {"No connect", ended<SessionResult::NO_CONNECT>},
    {"TE/Modem initialized", ended<SessionResult::ABORTED>},
    {"Calling application", ended<SessionResult::ABORTED>},
    {"Error during", error},
    {"Sent-Z", transferEnded<Direction::SEND>},
    {"Sent-H", transferEnded<Direction::SEND>},
    {"Rcvd-Z", transferEnded<Direction::RECEIVE>},
    {"Rcvd-H", transferEnded<Direction::RECEIVE>},
    {"ZSEND/32", transferBegun<Direction::SEND>},
    {"HSEND", transferBegun<Direction::SEND>},
    {"ZRECV/32", transferBegun<Direction::RECEIVE>},
    {"HRECV", transferBegun<Direction::RECEIVE>},
};

const Phrase* findPhrase(std::string_view text) {
  for (const auto& phrase : PHRASES)
    if (text.size() >= phrase.text.size() &&
        core::equalsIgnoringCase(text.substr(0, phrase.text.size()), phrase.text))
      return &phrase;
  return nullptr;
}

uint16_t numberAsCode(std::string_view text) {
  long value = core::readNumber(text);
  return static_cast<uint16_t>(std::clamp<long>(value, 0, std::numeric_limits<uint16_t>::max()));
}

}  // namespace

std::optional<LineEvent> parseStatusLine(std::string_view line) {
  std::string_view text = history::statusText(line);
  const Phrase* phrase = findPhrase(text);
  if (!phrase) return std::nullopt;
  auto event = phrase->read(text, phrase->text.size());
  if (!event) return std::nullopt;
  return LineEvent{line.empty() ? ' ' : line[0], std::string(history::statusStamp(line)), std::move(*event)};
}

std::optional<ftn::FtnAddress> leadingAddress(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  size_t end = 0;
  while (end < text.size() && !isBlank(text[end]) &&
         std::string_view("(),;<>[]").find(text[end]) == std::string_view::npos)
    ++end;
  ftn::FtnAddress address = ftn::parseAddress(text.substr(0, end), false);
  if (!ftn::isValidAddress(address)) return std::nullopt;
  return address;
}

void splitDialledNumber(std::string_view text, uint16_t& countryCode, uint16_t& areaCode) {
  size_t first = text.find('-');
  if (first == std::string_view::npos) return;
  size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) {
    countryCode = 0;
    areaCode = numberAsCode(text.substr(0, first));
    return;
  }
  countryCode = numberAsCode(text.substr(0, first));
  areaCode = numberAsCode(text.substr(first + 1, second - first - 1));
}

}  // namespace talmir::monitor
