#include "monitor/session_parser.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

#include "core/text.h"
#include "ftn/address.h"
#include "monitor/transfers.h"

namespace talmir::monitor {

namespace {

constexpr size_t TIME_STAMP_LENGTH = 15;

enum class Effect {
  BEGIN_MAILING,
  BEGIN_INCOMING,
  BEGIN_CONNECTED,
  ADDRESS,
  CONNECTED,
  SECURE,
  DIALLING,
  END,
  END_FAILED,
  DISCARD,
  ERROR,
  SENT,
  RECEIVED,
  SEND_START,
  RECEIVE_START,
};

struct Phrase {
  std::string_view text;
  Effect effect;
};

// In the order they are tested. Every phrase is compared with the start of
// the status text and none starts another, so the first match is the only one.
const std::vector<Phrase> idlePhrases = {
    {"Mailing", Effect::BEGIN_MAILING},
    {"Incoming call at", Effect::BEGIN_INCOMING},
    {"Connected at", Effect::BEGIN_CONNECTED},
};

const std::vector<Phrase> sessionPhrases = {
    {"Address:", Effect::ADDRESS},
    {"Connected at", Effect::CONNECTED},
    {"Password protected", Effect::SECURE},
    {"Dialling", Effect::DIALLING},
    {"Incoming session for", Effect::END},
    {"Connection for", Effect::END},
    {"Mail failed", Effect::END_FAILED},
    {"Aborted", Effect::DISCARD},
    {"No connect", Effect::DISCARD},
    {"TE/Modem initialized", Effect::DISCARD},
    {"Calling application", Effect::DISCARD},
    {"Error during", Effect::ERROR},
    {"Sent-Z", Effect::SENT},
    {"Sent-H", Effect::SENT},
    {"Rcvd-Z", Effect::RECEIVED},
    {"Rcvd-H", Effect::RECEIVED},
    {"ZSEND/32", Effect::SEND_START},
    {"HSEND", Effect::SEND_START},
    {"ZRECV/32", Effect::RECEIVE_START},
    {"HRECV", Effect::RECEIVE_START},
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const Phrase* findPhrase(const std::vector<Phrase>& table, std::string_view text) {
  for (const auto& phrase : table)
    if (text.size() >= phrase.text.size() &&
        core::equalsIgnoringCase(text.substr(0, phrase.text.size()), phrase.text))
      return &phrase;
  return nullptr;
}

// The text after the phrase and the one character that follows it.
std::string_view afterPhrase(std::string_view text, const Phrase& phrase) {
  size_t start = phrase.text.size() + 1;
  return start < text.size() ? text.substr(start) : std::string_view{};
}

// The address that leads `text`; nothing when it is not a whole address.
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

bool isZero(const ftn::FtnAddress& a) { return a.zone == 0 && a.net == 0 && a.node == 0 && a.point == 0; }

history::SessionRecord clearedRecord() {
  history::SessionRecord record;
  record.address = ftn::FtnAddress{0, 0, 0, 0, 0};
  record.duration.clear();
  return record;
}

void beginSession(LiveState& state, int32_t sessionState, std::string_view line) {
  state.sessionState = sessionState;
  state.dialledNumber.clear();
  auto& s = state.session;
  s.flags = static_cast<uint16_t>(sessionState);
  s.duration = "00:00";
  s.timeStamp = std::string(line.substr(std::min(line.size(), TIME_STAMP_OFFSET), TIME_STAMP_LENGTH));
  state.sendKind = state.receiveKind = TRANSFER_NONE;
  state.sendSize = state.receiveSize = 0;
}

bool beginFromIdle(LiveState& state, std::string_view line, std::string_view text, int64_t now) {
  const Phrase* phrase = findPhrase(idlePhrases, text);
  if (!phrase) return false;
  state.session = clearedRecord();
  if (phrase->effect == Effect::BEGIN_MAILING) {
    size_t open = text.find('(');
    if (open != std::string_view::npos)
      if (auto address = leadingAddress(text.substr(open + 1))) state.session.address = *address;
    state.sessionStart = 0;
    beginSession(state, SESSION_OUTGOING, line);
    return true;
  }
  state.session.speed = readUnsigned32(text.substr(phrase->text.size()));
  state.sessionStart = now;
  beginSession(state, phrase->effect == Effect::BEGIN_INCOMING ? SESSION_INCOMING : SESSION_OUTGOING, line);
  return true;
}

// The first blank-delimited word after the phrase and one character, at most 7 long.
std::string durationWord(std::string_view rest) {
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  size_t end = 0;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  return core::cutText(rest.substr(0, end), history::SESSION_DURATION_MAX);
}

history::SessionRecord endSession(LiveState& state, std::string_view rest, bool failed) {
  auto& s = state.session;
  if (failed) s.flags |= history::SESSION_FLAG_FAILED;
  if (!(s.flags & history::SESSION_FLAG_FAILED)) s.flags |= history::SESSION_FLAG_COMPLETE;
  std::string word = durationWord(rest);
  if (!word.empty()) s.duration = word;
  state.sessionState = SESSION_IDLE;
  return s;
}

void takeAddress(LiveState& state, std::string_view rest) {
  // An outgoing session keeps the address it called.
  if (state.sessionState == SESSION_OUTGOING && !isZero(state.session.address)) return;
  if (auto address = leadingAddress(rest)) state.session.address = *address;
}

void takeDialledNumber(LiveState& state, std::string_view rest) {
  state.dialledNumber = core::cutText(rest, DIALLED_NUMBER_MAX);
  splitDialledNumber(state.dialledNumber, state.session.countryCode, state.session.areaCode);
}

void applyInSession(LiveState& state, const Phrase& phrase, std::string_view text, int64_t now,
                    ParseOutcome& outcome) {
  std::string_view rest = afterPhrase(text, phrase);
  auto& s = state.session;
  switch (phrase.effect) {
    case Effect::ADDRESS:
      takeAddress(state, rest);
      break;
    case Effect::CONNECTED:
      s.speed = readUnsigned32(text.substr(phrase.text.size()));
      state.sessionStart = now;
      break;
    case Effect::SECURE:
      s.flags |= history::SESSION_FLAG_SECURE;
      break;
    case Effect::DIALLING:
      takeDialledNumber(state, rest);
      break;
    case Effect::END:
      outcome.ended = endSession(state, rest, false);
      break;
    case Effect::END_FAILED:
      outcome.ended = endSession(state, rest, true);
      break;
    case Effect::DISCARD:
      state.session = clearedRecord();
      state.sessionState = SESSION_IDLE;
      break;
    case Effect::ERROR:
      s.flags |= history::SESSION_FLAG_FAILED;
      break;
    case Effect::SENT:
      completeSend(state);
      break;
    case Effect::RECEIVED:
      completeReceive(state);
      break;
    case Effect::SEND_START:
      startSend(state, text);
      break;
    case Effect::RECEIVE_START:
      startReceive(state, text, phrase.text.size());
      break;
    default:
      break;
  }
}

uint16_t numberAsCode(std::string_view text) {
  long value = core::readNumber(text);
  return static_cast<uint16_t>(std::clamp<long>(value, 0, std::numeric_limits<uint16_t>::max()));
}

}  // namespace

std::string_view statusText(std::string_view line) {
  if (line.size() <= STATUS_TEXT_OFFSET) return {};
  std::string_view text = line.substr(STATUS_TEXT_OFFSET, STATUS_TEXT_MAX);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

ParseOutcome parseStatusLine(LiveState& state, std::string_view line, int64_t now) {
  ParseOutcome outcome;
  std::string_view text = statusText(line);
  if (state.sessionState == SESSION_IDLE) {
    outcome.changed = beginFromIdle(state, line, text, now);
    return outcome;
  }
  const Phrase* phrase = findPhrase(sessionPhrases, text);
  if (!phrase) return outcome;
  outcome.changed = true;
  applyInSession(state, *phrase, text, now, outcome);
  return outcome;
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
