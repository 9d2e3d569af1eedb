/*
 * Pins down the text layers of a save: XOR scrambling with a key, URL escaping, UTF-8 to UTF-16
 * conversion and Base64. Each layer is tried in both directions, since a save that can be written
 * but not read back is lost. Malformed escapes, UTF-8 and Base64 must throw SaveDataError rather
 * than give partial output, while an empty scramble key throws std::invalid_argument.
 */
#include <gtest/gtest.h>

#include "persistence/SaveCodec.h"

using namespace tv;
using namespace tv::SaveCodec;

namespace {

// The modulus 14 in the position test is this key's length, so the two must change together.
const std::u16string kKey = u"Qm7&Hx2@Lw\u00e5p#9";

std::vector<size_t> ChangedPositions(size_t length) {
  std::u16string text(length, u'A');
  std::u16string scrambled = text;
  Scramble(scrambled, kKey);
  std::vector<size_t> changed;
  for (size_t i = 0; i < length; ++i)
    if (scrambled[i] != text[i]) changed.push_back(i);
  return changed;
}

TEST(Scramble, TouchesEveryUnitOfShortTextsAndEveryStepOfLongOnes) {
  // The expected figures follow step = max(1, length / 500) and count = length / step, both
  // rounded down. For 1499 the step is 2 and the count 749, so the last touched index is 1496, and
  // 1498 stays as it was although it is a multiple of the step.
  struct Case {
    size_t Length;
    size_t Step;
    size_t Count;
  };
  // 'A' XOR a key unit is never 'A' (the key has no NUL), so every touched unit shows.
  for (Case c : {Case{1, 1, 1}, Case{499, 1, 499}, Case{500, 1, 500}, Case{999, 1, 999}, Case{1000, 2, 500},
                 Case{1499, 2, 749}, Case{1500, 3, 500}, Case{250000, 500, 500}}) {
    SCOPED_TRACE(c.Length);
    std::vector<size_t> changed = ChangedPositions(c.Length);
    ASSERT_EQ(changed.size(), c.Count);
    for (size_t i = 0; i < changed.size(); ++i) ASSERT_EQ(changed[i], i * c.Step);
  }
  EXPECT_TRUE(ChangedPositions(0).empty());
}

TEST(Scramble, UsesTheKeyByPositionAndTwiceIsTheIdentity) {
  std::u16string text = u"SGVsbG8gV29ybGQh";
  std::u16string s = text;
  Scramble(s, kKey);
  // The 16 units outrun the key, so indexes 14 and 15 use key units 0 and 1 again.
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(s[i], char16_t(text[i] ^ kKey[i % 14])) << i;
  Scramble(s, kKey);
  EXPECT_EQ(s, text);
  // Scrambling leaves the length alone, so a second pass picks the same positions and the XOR
  // undoes itself there.
  for (size_t length : {499u, 500u, 1000u, 1499u, 7777u}) {
    std::u16string t;
    for (size_t i = 0; i < length; ++i) t += char16_t('A' + i % 50);
    std::u16string u = t;
    Scramble(u, kKey);
    Scramble(u, kKey);
    EXPECT_EQ(u, t) << length;
  }
  std::u16string any = u"x";
  EXPECT_THROW(Scramble(any, u""), std::invalid_argument);
}

TEST(UrlEscape, EscapesTheReservedCharactersControlBytesAndNonAscii) {
  const std::string reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  ASSERT_EQ(reserved.size(), 25u);
  for (char c : reserved) {
    static const char* hex = "0123456789abcdef";
    std::string expect = {'%', hex[(unsigned char)c >> 4], hex[c & 15]};
    EXPECT_EQ(UrlEscape(std::string(1, c)), expect) << c;
    EXPECT_EQ(UrlUnescape(expect), std::string(1, c));
  }
  struct Case {
    std::string Plain, Escaped;
  };
  for (const Case& c :
       {Case{" ", "+"}, Case{"a b", "a+b"}, Case{std::string("\0", 1), "%00"}, Case{"\x1f", "%1f"}, Case{"\x7f", "%7f"},
        Case{"\xc3\xa5", "%c3%a5"}, Case{"AZaz09-_.~*()", "AZaz09-_.~*()"}, Case{"", ""}}) {
    EXPECT_EQ(UrlEscape(c.Plain), c.Escaped);
    EXPECT_EQ(UrlUnescape(c.Escaped), c.Plain);
  }
  EXPECT_EQ(UrlUnescape("%C3%A5"), "\xc3\xa5");  // upper-case hex is still a valid escape
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(UrlUnescape(UrlEscape(all)), all);
}

TEST(UrlEscape, MalformedEscapesAreDecodeErrors) {
  // "%+1" rules out number parsers that accept a sign, and in "%%41" the second percent sign is no
  // hex digit.
  for (const char* bad : {"%", "%4", "abc%", "%g0", "%0g", "%%41", "%+1"})
    EXPECT_THROW(UrlUnescape(bad), SaveDataError) << bad;
}

TEST(Utf8, InvalidSequencesAreDecodeErrors) {
  EXPECT_EQ(Utf8ToUtf16("a\xc3\xa5\xe4\xb8\xad"), u"a\u00e5\u4e2d");
  EXPECT_EQ(Utf16ToUtf8(u"a\u00e5\U0001F600"), "a\xc3\xa5\xf0\x9f\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("\xf0\x9f\x98\x80"), u"\U0001F600");
  // In order: a byte UTF-8 never uses, a lead byte alone, an overlong zero, an encoded surrogate
  // (U+D800) and a three-byte character cut after two.
  for (const char* bad : {"\xff", "\xc3", "\xc0\x80", "\xed\xa0\x80", "\xe4\xb8"})
    EXPECT_THROW(Utf8ToUtf16(bad), SaveDataError);
  EXPECT_THROW(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), SaveDataError);
}

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(Base64, RfcTestVectors) {
  struct Case {
    const char* Plain;
    const char16_t* Encoded;
  };
  for (Case c : {Case{"", u""}, Case{"f", u"Zg=="}, Case{"fo", u"Zm8="}, Case{"foo", u"Zm9v"},
                 Case{"foob", u"Zm9vYg=="}, Case{"fooba", u"Zm9vYmE="}, Case{"foobar", u"Zm9vYmFy"}}) {
    std::string enc = Base64Encode(Bytes(c.Plain));
    EXPECT_EQ(std::u16string(enc.begin(), enc.end()), c.Encoded);
    EXPECT_EQ(Base64Decode(c.Encoded), Bytes(c.Plain));
  }
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  std::string enc = Base64Encode(all);
  EXPECT_EQ(Base64Decode(std::u16string(enc.begin(), enc.end())), all);
  EXPECT_NE(enc.find('+'), std::string::npos);
  EXPECT_NE(enc.find('/'), std::string::npos);
}

TEST(Base64, BadInputIsADecodeError) {
  // Decoding is strict: padding must be complete and last, line breaks and the URL-safe - and _
  // are refused, and unused bits must be zero. "Zh==" breaks that last rule: h is 33, whose low
  // four bits are 0001, while the g of "Zg==" is 32.
  for (const char16_t* bad : {u"Zg=", u"Zg", u"Z===", u"Zg==Zg==", u"Zm9v\n", u"Zm9-", u"Zm9_", u"Zh==", u"Zm9=Zm9v",
                              u"=Zm9", u"Zg=a", u"Zm\u00e99"})
    EXPECT_THROW(Base64Decode(bad), SaveDataError) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
}

}  // namespace
