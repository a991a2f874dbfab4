/*
 * Checks the text helpers against tables of short inputs, mixing plain text with broken UTF-8 and
 * unpaired surrogates. Most byte inputs pass through Exact, which copies them into a heap buffer
 * of their own, so the tests catch reads past the end as well as wrong results. The tables pin
 * down how many replacements a broken sequence gives, where text may be cut and which letters
 * change case.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::text {
namespace {

// Inputs live in an exactly sized heap buffer so that AddressSanitizer reports any read past the end.
class Exact {
 public:
  explicit Exact(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}
  // The view points into bytes_, so it is good only while this object lives. A temporary Exact
  // inside an EXPECT_EQ lasts until the comparison is done, which also covers results that are
  // views into it.
  operator std::string_view() const { return {bytes_.data(), bytes_.size()}; }

 private:
  std::vector<char> bytes_;
};

TEST(Text, Utf8ToUtf16ReplacesEachBrokenPieceOnce) {
  struct Case { std::string_view in; std::u16string out; };
  // E2 82 is a valid start of a three-byte character, so it gives one replacement. E0 must be
  // followed by A0 or above, so in E0 80 AF no two bytes belong together and each gives its own.
  // The entry with a zero inside states its length, or the literal would end at the zero.
  const Case cases[] = {
      {"abc", u"abc"},
      {"Ёж", u"Ёж"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {{"a\0b", 3}, {u"a\0b", 3}},
      {"\xD0", u"\uFFFD"},                            // cut after the lead byte
      {"\xE2\x82", u"\uFFFD"},                        // cut inside a three-byte character
      {"a\xE2\x82z", u"a\uFFFDz"},
      {"\x80", u"\uFFFD"},                            // stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                  // overlong slash
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},        // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      {"\xFF", u"\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    Exact in(c.in);
    EXPECT_EQ(Utf8ToUtf16(in), c.out) << c.in;
    // The length is counted in UTF-16 units, so the emoji counts as 2 and each replacement as 1.
    EXPECT_EQ(Utf16Length(in), c.out.size()) << c.in;
  }
}

TEST(Text, Utf16ToUtf8ReplacesUnpairedSurrogates) {
  struct Case { std::u16string in; std::string_view out; };
  // In the last case the first high surrogate is followed by another high one and is replaced
  // alone; the second still pairs with the low one after it.
  const Case cases[] = {
      {u"Привет", "Привет"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"a\xD83D", "a\uFFFD"},
      {u"\xD83Dz", "\uFFFDz"},
      {u"\xDE00\xD83D", "\uFFFD\uFFFD"},
      {u"\xD83D\xD83D\xDE00", "\uFFFD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
}

TEST(Text, Utf16LeBytesFromAPeerBecomeUtf8) {
  EXPECT_EQ(Utf16LeToUtf8(std::vector<std::uint8_t>{'A', 0, 0x16, 0x04}), "A\u0416");
  EXPECT_EQ(Utf16LeToUtf8(std::vector<std::uint8_t>{0x3D, 0xD8, 0x7E, 0xDC}), "\U0001F47E");  // a surrogate pair
  EXPECT_EQ(Utf16LeToUtf8(std::vector<std::uint8_t>{'A', 0, 'B'}), "A") << "an odd last byte is left out";
  EXPECT_EQ(Utf8ToUtf16Le("A\u0416\U0001F47E"), (std::vector<std::uint8_t>{'A', 0, 0x16, 0x04, 0x3D, 0xD8, 0x7E, 0xDC}));
  // The bytes 00 D8 are the unit D800, a high surrogate with nothing after it.
  EXPECT_EQ(Utf16LeToUtf8(std::vector<std::uint8_t>{0x00, 0xD8}), "\uFFFD");
  EXPECT_EQ(Utf16LeToUtf8(std::vector<std::uint8_t>{}), "");
}

TEST(Text, EveryEncodingLengthSurvivesARoundTrip) {
  // The values sit on both sides of each change in length (7F/80, 7FF/800, FFFF/10000) and of the
  // surrogate gap (D7FF/E000). U+FFFD is here as a real character, which must come back like the
  // others.
  for (char32_t c : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF', U'\xE000', U'\xFFFD',
                     U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    std::string utf8;
    AppendUtf8(utf8, c);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeNext(Exact(utf8), pos), c);
    EXPECT_EQ(pos, utf8.size());
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
  }
}

TEST(Text, CutUtf8KeepsWholeCharacters) {
  struct Case { std::string_view in; std::size_t max; std::string_view out; };
  // Each Cyrillic letter takes two bytes, so 5 bytes hold two letters and the fifth byte is
  // dropped. The broken piece E2 82 is kept or dropped as a whole, just like a character.
  const Case cases[] = {
      {"abc", 3, "abc"},      {"abc", 2, "ab"},          {"abc", 0, ""},
      {"Привет", 5, "Пр"},    {"Привет", 4, "Пр"},       {"Привет", 12, "Привет"},
      {"😀a", 3, ""},         {"a😀", 4, "a"},           {"a😀", 5, "a😀"},
      {"ab\xE2\x82", 3, "ab"}, {"ab\xE2\x82" "c", 4, "ab\xE2\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutUtf8(Exact(c.in), c.max), c.out) << c.in << " " << c.max;
}

TEST(Text, ToLowerCoversLatinAndCyrillic) {
  struct Case { std::string_view in, out; };
  // The sign × lies among the Latin-1 capitals but is no letter, so it must stay. "\xFF" and "B"
  // are separate literals because B would otherwise be read as another hex digit.
  const Case cases[] = {
      {"HELLO World 42!", "hello world 42!"},
      {"ПРИВЕТ, Мир", "привет, мир"},
      {"ЁЛКА", "ёлка"},
      {"ІЇЄҐЎ", "іїєґў"},
      {"ЂЉЊЋЏ", "ђљњћџ"},
      {"ÀÉÎÕÜ ÞØ × ß", "àéîõü þø × ß"},
      {"ŁÓDŹ ŻÓŁW", "łódź żółw"},
      {"ŸİĲ", "ÿiĳ"},
      {"СLICK", "сlick"},  // the first letter is Cyrillic and stays Cyrillic
      {"日本 😀", "日本 😀"},
      {"A\xFF" "B", "a\uFFFD" "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToLower(Exact(c.in)), c.out) << c.in;
}

TEST(Text, ToUpperCoversLatinOneAndCyrillic) {
  struct Case { std::string_view in, out; };
  // Here ÷ is the sign amid the small letters that must stay, and ß has no single capital in
  // Latin-1.
  const Case cases[] = {
      {"wave: 3 ok!", "WAVE: 3 OK!"},
      {"ожидание игроков", "ОЖИДАНИЕ ИГРОКОВ"},
      {"ёлка, їжак, ўсё", "ЁЛКА, ЇЖАК, ЎСЁ"},
      {"àéîõü þø ÷ ß", "ÀÉÎÕÜ ÞØ ÷ ß"},
      {"日本 😀", "日本 😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUpper(c.in), c.out) << c.in;
}

TEST(Text, TrimRemovesAsciiAndUnicodeSpace) {
  struct Case { std::string_view in, out; };
  // C2 is also the first byte of the no-break space (C2 A0). Alone it is not a space, so it stays,
  // and it stays unreplaced because Trim returns a part of its input.
  const Case cases[] = {
      {"  a b  ", "a b"},  {"\t\r\n", ""},        {"", ""},         {"x", "x"},
      {"\u00A0x\u3000", "x"}, {" \u2003Имя\u2009 ", "Имя"}, {" \xC2 ", "\xC2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Trim(Exact(c.in)), c.out) << c.in;
}

}  // namespace
}  // namespace platform::text
