// Mail text decoded in its own character set, and the set found by the names
// configurations and kludges give it.
#include <gtest/gtest.h>

#include "charset/charset_name.h"
#include "charset/codepages.h"

using namespace talmir::charset;

namespace {

struct DecodeCase {
  const char* name;
  Charset charset;
  std::string bytes;
  std::u32string text;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

}  // namespace

// A letter or two of each set where the sets differ, from the tables the
// generator took from Python's codecs: a table shifted or swapped shows here.
TEST_P(Decode, GivesTheCharacters) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(decodeText(c.bytes, c.charset), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, Decode,
    ::testing::Values(
        DecodeCase{"Cp437", Charset::CP437, "Gr\x81\xE1""e \xC9\xCD", U"Grüße ╔═"},
        DecodeCase{"Cp850", Charset::CP850, "\xD5\xB5\x9D", U"ıÁØ"},
        DecodeCase{"Cp852", Charset::CP852, "\xA5\x9F\xD8", U"ąčě"},
        DecodeCase{"Cp866", Charset::CP866, "\x92\xA5\xAC\xA0 \xAF\xA8\xE1\xEC\xAC\xA0", U"Тема письма"},
        DecodeCase{"Cp1250", Charset::CP1250, "\x8A\xB9\xE8", U"Šąč"},
        DecodeCase{"Cp1251", Charset::CP1251, "\xD2\xE5\xEC\xE0", U"Тема"},
        DecodeCase{"Cp1252", Charset::CP1252, "\x80\x93\xFC", U"€“ü"},
        DecodeCase{"Cp10000", Charset::CP10000, "\x8A\x9F\xA5", U"äü•"},
        DecodeCase{"Latin1", Charset::LATIN1, "Gr\xFC\xDF""e", U"Grüße"},
        DecodeCase{"Latin2", Charset::LATIN2, "\xB1\xE8\xBE", U"ąčž"},
        DecodeCase{"Latin5", Charset::LATIN5, "\xFD\xDE\xF0", U"ıŞğ"},
        DecodeCase{"Latin9", Charset::LATIN9, "\xA4\xBD", U"€œ"},
        DecodeCase{"Koi8R", Charset::KOI8R, "\xF4\xC5\xCD\xC1", U"Тема"},
        DecodeCase{"Koi8U", Charset::KOI8U, "\xA4\xA6\xAD", U"єіґ"},
        DecodeCase{"Utf8", Charset::UTF8, "Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC \xF0\x9F\x98\x80", U"Grüße € 😀"},
        // What a set has no character for, or a byte outside valid UTF-8,
        // is one U+FFFD a byte.
        DecodeCase{"AsciiHighByte", Charset::ASCII, "a\x80z", U"a\uFFFDz"},
        DecodeCase{"Cp1252Gap", Charset::CP1252, "\x81", U"\uFFFD"},
        DecodeCase{"Utf8CutSequence", Charset::UTF8, "a\xE2\x82", U"a\uFFFD\uFFFD"},
        DecodeCase{"Utf8StrayContinuation", Charset::UTF8, "\x80z", U"\uFFFDz"},
        DecodeCase{"Utf8Overlong", Charset::UTF8, "\xC0\xAF\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"Utf8Surrogate", Charset::UTF8, "\xED\xA0\x80!", U"\uFFFD\uFFFD\uFFFD!"},
        DecodeCase{"Utf8BeyondUnicode", Charset::UTF8, "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"Utf8Latin1Bytes", Charset::UTF8, "Gr\xFC\xDF""e", U"Gr\uFFFD\uFFFDe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeEverySet, GivesOneCharacterAByteAndKeepsAscii) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int i = 0; i < CHARSET_COUNT - 1; ++i) {
    const Charset set = static_cast<Charset>(i);
    std::u32string text = decodeText(all, set);
    ASSERT_EQ(text.size(), 256u) << charsetName(set);
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(text[b], static_cast<char32_t>(b)) << charsetName(set);
    // Every name a set is written with reads back as that set.
    EXPECT_EQ(charsetByName(charsetName(set)), set);
  }
  EXPECT_EQ(charsetByName("UTF-8"), Charset::UTF8);
}

TEST(CharsetByName, KnowsCurrentAliasAndObsoleteNamesIgnoringCase) {
  const std::pair<const char*, std::optional<Charset>> cases[] = {
      {"cp866", Charset::CP866},       {"LATIN-1", Charset::LATIN1},  {"ISO-8859-15", Charset::LATIN9},
      {"koi8-r", Charset::KOI8R},      {"utf8", Charset::UTF8},       {"+7_FIDO", Charset::CP866},
      {"IBMPC", Charset::CP437},       {"MAC", Charset::CP10000},     {"GERMAN", Charset::ASCII},
      {" CP850 ", Charset::CP850},     {"CP8666", std::nullopt},      {"FANCY", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, set] : cases) EXPECT_EQ(charsetByName(name), set) << name;
}

// The kludge lines of one message (each without its ^A), in order, and the
// set they leave the message in; CP437 is the fallback here.
TEST(CharsetKludges, NameTheSetAsTheFormsAndTheirOrderSay) {
  struct Case {
    std::vector<std::string> lines;
    Charset expected;
  };
  const Case cases[] = {
      {{"CHRS: CP866 2"}, Charset::CP866},
      {{"CHRS: UTF-8 4"}, Charset::UTF8},
      {{"CHARSET: LATIN-1"}, Charset::LATIN1},  // the older form, without a level
      {{"CHRS:KOI8-R 2"}, Charset::KOI8R},
      {{"CHRS LATIN-2 2"}, Charset::LATIN2},
      {{"chrs: cp1251 2"}, Charset::CP1251},
      {{"CHRS: IBMPC 2", "CODEPAGE: 866"}, Charset::CP866},
      {{"CODEPAGE: 850", "CHRS: IBMPC 2"}, Charset::CP850},
      {{"CHRS: LATIN-1 2", "CODEPAGE: 866"}, Charset::LATIN1},  // CODEPAGE only says which IBM page
      {{"CODEPAGE: 866"}, Charset::CP866},
      {{"CHRS: CP866 2", "CHRS: LATIN-1 2"}, Charset::CP866},
      {{"CHRS: FANCY 2", "CHRS: CP852 2"}, Charset::CP852},
      {{"CHRS: FANCY 2"}, Charset::CP437},
      {{"CHRSET: CP866 2", "MSGID: 2:450/1 12345678", "CHRS:"}, Charset::CP437},
      {{}, Charset::CP437},
  };
  for (const Case& c : cases) {
    CharsetKludges seen;
    for (const std::string& line : c.lines) noteCharsetKludge(line, seen);
    EXPECT_EQ(charsetOf(seen, Charset::CP437), c.expected) << ::testing::PrintToString(c.lines);
  }
}
