#include "config/settings.h"

namespace talmir::config {

Settings settings;
ReaderHooks readerHooks;

const char* flavourNeverSent(char letter) {
  if (settings.mailer != Mailer::IFCICO) return nullptr;
  // ifcico sends crash, normal and hold mail only.
  if (letter == 'D' || letter == 'd') return "Direct";
  if (letter == 'I' || letter == 'i') return "Immediate";
  return nullptr;
}

const char* mailerName() {
  switch (settings.mailer) {
    case Mailer::IFCICO:
      return "ifcico";
    case Mailer::OTHER:
      return "the mailer";
    case Mailer::BINKD:
      break;
  }
  return "binkd";
}

}  // namespace talmir::config
