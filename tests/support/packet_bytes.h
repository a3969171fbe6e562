// FidoNet packets as bytes for tests: headers of type 2 and 2+, packed
// messages and whole packets; and the real crashmail to make and toss them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmir::testing {

struct TestMessage {
  std::string from = "Joe Sysop";
  std::string to = "Ann Point";
  std::string subject = "Hello";
  std::string text = "Line one\rLine two\r";
  std::string date = "16 Dec 26  21:30:00";
};

struct TestHeader {
  uint16_t origZone = 2, origNet = 450, origNode = 100, origPoint = 0;
  uint16_t destZone = 2, destNet = 450, destNode = 16, destPoint = 0;
  uint16_t year = 2026, month = 11, day = 16, hour = 21, minute = 30, second = 5;
  std::string password;  // up to 8
  bool typeTwoPlus = false;
};

std::string packetHeaderBytes(const TestHeader& header = {});
// The 14-byte fixed part, the four texts and the text, each with its zero byte.
std::string packedMessage(const TestMessage& message);
// Header, messages and the two-byte end marker.
std::string packetBytes(const std::vector<TestMessage>& messages, const TestHeader& header = {});
// Messages numbered from 0: subject "Subject <n>", text "Text of <n>\r".
std::vector<TestMessage> numberedMessages(size_t count);

// A crashmail set-up in `dir` (own address 2:450/100, routing all netmail to
// 2:450/16): answers the prefs file. With `zipBundles` the netmail is packed
// into zip bundles in `dir` + "pkt/", named in the flow file 01c20010.flo.
std::string writeCrashmailPrefs(const std::string& dir, bool zipBundles = false);
// Writes one netmail per subject with crashwrite into `dir` + "in/" and exports
// them with crashmail into `dir` + "out/" (the outbound).
void crashmailExport(const std::string& dir, const std::vector<std::string>& subjects);
// The same for messages of its own: names, subject and text (the text's
// kludges are kept by crashmail, which adds INTL, MSGID and Via of its own).
void crashmailExportMessages(const std::string& dir, const std::vector<TestMessage>& messages);
// Tosses a copy of the packet (under an 8.3 .pkt name) and answers crashmail's
// "Read messages: N", or -1 when its output does not say. What it exports
// again lands in a fresh `dir` + "tossed/".
int crashmailReadCount(const std::string& dir, const std::string& packetPath);

}  // namespace talmir::testing
