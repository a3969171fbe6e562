#include "config/settings.h"

#include "core/text.h"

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

charset::Charset nodelistCharsetOf(const std::string& domain) {
  for (const NodelistCharset& n : settings.nodelistCharsets)
    if (core::equalsIgnoringCase(n.domain, domain)) return n.charset;
  return charset::Charset::CP437;
}

}  // namespace talmir::config
