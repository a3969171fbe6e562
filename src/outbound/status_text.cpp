#include "outbound/status_text.h"

namespace talmir::outbound {

namespace {

struct Place {
  Flavour flavour;
  size_t at;
  char letter;
};

constexpr Place FLAVOUR_PLACES[] = {
    {Flavour::NORMAL, 1, 'N'}, {Flavour::CRASH, 3, 'C'},     {Flavour::HOLD, 5, 'H'},
    {Flavour::DIRECT, 7, 'D'}, {Flavour::IMMEDIATE, 9, 'I'},
};
constexpr size_t OTHER_AT = 0;
constexpr size_t BUSY_AT = 2;
constexpr size_t HELD_AT = 4;
constexpr size_t REQUEST_AT = 11;

char otherLetter(const NodeStatus& status) {
  switch (status.other) {
    case OtherMark::FROZEN:
      return 'F';
    case OtherMark::ODD_COUNTER:
      return '$';
    case OtherMark::UNKNOWN_FLAVOUR:
      return status.unknownFlavour ? status.unknownFlavour : '?';
    case OtherMark::NONE:
      break;
  }
  return '-';
}

}  // namespace

std::string statusText(const NodeStatus& status) {
  std::string text(STATUS_TEXT_LENGTH, '-');
  text[OTHER_AT] = otherLetter(status);
  for (const Place& place : FLAVOUR_PLACES)
    if (hasFlavour(status, place.flavour)) text[place.at] = place.letter;
  if (status.busy) text[BUSY_AT] = 'B';
  if (status.held) text[HELD_AT] = 'W';
  if (status.request) text[REQUEST_AT] = 'R';
  return text;
}

std::string flavourLetters(const NodeStatus& status) {
  std::string letters;
  for (const Place& place : FLAVOUR_PLACES)
    if (hasFlavour(status, place.flavour)) letters += place.letter;
  return letters;
}

}  // namespace talmir::outbound
