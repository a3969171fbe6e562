#include "support/packet_bytes.h"

#include <filesystem>
#include <regex>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace talmir::testing {

namespace {

void word(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void text(std::string& out, const std::string& value) {
  out += value;
  out += '\0';
}

}  // namespace

std::string packetHeaderBytes(const TestHeader& h) {
  std::string out;
  const bool pointFrom = h.typeTwoPlus && h.origPoint != 0;
  for (uint16_t v : {h.origNode, h.destNode, h.year, h.month, h.day, h.hour, h.minute, h.second, uint16_t{0},
                     uint16_t{2}, pointFrom ? uint16_t{0xFFFF} : h.origNet, h.destNet})
    word(out, v);
  out += '\xFE';  // product code
  out += '\x00';  // serial
  std::string password = h.password.substr(0, 8);
  password.resize(8, '\0');
  out += password;
  word(out, h.origZone);
  word(out, h.destZone);
  word(out, pointFrom ? h.origNet : 0);   // auxiliary net
  word(out, h.typeTwoPlus ? 0x0100 : 0);  // capability word, byte-swapped
  out += std::string(2, '\0');            // product code high, minor revision
  word(out, h.typeTwoPlus ? 0x0001 : 0);  // capability word
  for (uint16_t v : {h.origZone, h.destZone, h.origPoint, h.destPoint}) word(out, h.typeTwoPlus ? v : 0);
  out += std::string(4, '\0');  // product data
  return out;
}

std::string packedMessage(const TestMessage& m) {
  std::string out;
  for (uint16_t v : {2, 100, 16, 450, 450, 0, 0}) word(out, static_cast<uint16_t>(v));
  text(out, m.date);
  text(out, m.to);
  text(out, m.from);
  text(out, m.subject);
  text(out, m.text);
  return out;
}

std::string packetBytes(const std::vector<TestMessage>& messages, const TestHeader& header) {
  std::string out = packetHeaderBytes(header);
  for (const auto& m : messages) out += packedMessage(m);
  return out + std::string(2, '\0');
}

std::vector<TestMessage> numberedMessages(size_t count) {
  std::vector<TestMessage> messages(count);
  for (size_t i = 0; i < count; ++i) {
    messages[i].subject = "Subject " + std::to_string(i);
    messages[i].text = "Text of " + std::to_string(i) + "\r";
  }
  return messages;
}

std::string writeCrashmailPrefs(const std::string& dir, bool zipBundles) {
  for (const char* sub : {"in", "out", "tmp", "pkt", "netmail", "bad", "toss"})
    std::filesystem::create_directories(dir + sub);
  std::string prefs = "SYSOP \"Sysop\"\nLOGFILE \"" + dir + "crashmail.log\"\nINBOUND \"" + dir +
                      "in\"\nOUTBOUND \"" + dir + "out\"\nTEMPDIR \"" + dir + "tmp\"\nCREATEPKTDIR \"" + dir +
                      "pkt\"\nPACKETDIR \"" + dir + "pkt\"\nAKA 2:450/100.0\nDOMAIN \"FidoNet\"\n";
  if (zipBundles) prefs += "PACKER \"ZIP\" \"zip -j %a %f\" \"unzip -j %a\" \"PK\"\n";
  prefs += zipBundles ? "NODE 2:450/16.0 \"ZIP\" \"\" PACKNETMAIL\n" : "NODE 2:450/16.0 \"\" \"\"\n";
  prefs += "ROUTE \"*:*/*.*\" \"2:450/16.0\" 2:450/100.0\n";
  prefs += "NETMAIL \"NETMAIL\" 2:450/100.0 MSG \"" + dir + "netmail\"\n";
  prefs += "AREA \"BAD\" 2:450/100.0 MSG \"" + dir + "bad\"\n";
  writeFile(dir + "crashmail.prefs", prefs);
  return dir + "crashmail.prefs";
}

void crashmailExport(const std::string& dir, const std::vector<std::string>& subjects) {
  std::vector<TestMessage> messages(subjects.size());
  for (size_t i = 0; i < subjects.size(); ++i) {
    messages[i].from = "Joe " + std::to_string(i);
    messages[i].to = "Ann " + std::to_string(i);
    messages[i].subject = subjects[i];
    messages[i].text = "Body of " + subjects[i] + "\rSecond line of message " + std::to_string(i) + "\r";
  }
  crashmailExportMessages(dir, messages);
}

void crashmailExportMessages(const std::string& dir, const std::vector<TestMessage>& messages) {
  for (const TestMessage& m : messages) {
    std::string body = dir + "body.txt";
    writeFile(body, m.text);
    runShell("crashwrite DIR " + shellQuote(dir + "in") + " FROMNAME " + shellQuote(m.from) +
             " FROMADDR 2:450/100 TONAME " + shellQuote(m.to) + " TOADDR 2:450/16 SUBJECT " +
             shellQuote(m.subject) + " TEXT " + shellQuote(body) + " >/dev/null 2>&1");
  }
  runShell("crashmail SETTINGS " + shellQuote(dir + "crashmail.prefs") + " TOSSDIR " +
           shellQuote(dir + "in") + " NOSECURITY >/dev/null 2>&1");
}

int crashmailReadCount(const std::string& dir, const std::string& packetPath) {
  std::string copy = dir + "toss/12345678.pkt";
  writeFile(copy, readFile(packetPath));
  // What the toss exports goes elsewhere than the outbound under test.
  std::string prefs = std::regex_replace(readFile(dir + "crashmail.prefs"), std::regex("OUTBOUND \"[^\"]*\""),
                                         "OUTBOUND \"" + dir + "tossed\"");
  std::filesystem::remove_all(dir + "tossed");
  std::filesystem::create_directories(dir + "tossed");
  writeFile(dir + "toss.prefs", prefs);
  std::string output = runShell("crashmail SETTINGS " + shellQuote(dir + "toss.prefs") + " TOSSFILE " +
                                shellQuote(copy) + " NOSECURITY 2>&1");
  std::smatch match;
  if (!std::regex_search(output, match, std::regex("Read messages: *([0-9]+)"))) return -1;
  return std::stoi(match[1]);
}

}  // namespace talmir::testing
