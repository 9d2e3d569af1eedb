/*
 * Checks the small helpers other code leans on: seeded random draws, text formatting, UTF-8
 * handling and the log with its guard macros. Log tests open a capture first and then read the
 * entries it collected; opening a new capture also resets the once-per-site memory of the guards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

using namespace tv;

TEST(RandomDraws, IntegersExcludeTheUpperBoundFloatsReachBothEnds) {
  Random r(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(6, 12);
    ASSERT_GE(v, 6);
    ASSERT_LT(v, 12);
    seen.insert(v);
  }
  // The values 6 to 11 must turn up within the 2000 draws, so neither end of the range is silently
  // lost.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(r.Range(3, 3), 3);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(r.Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    float f = r.Range(0.9f, 1.2f);
    ASSERT_GE(f, 0.9f);
    ASSERT_LE(f, 1.2f);
  }
}

TEST(RandomDraws, SameSeedSameSequence) {
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    // Different seeds may agree on a single draw, so one difference among the 50 is enough.
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
}

TEST(Formatting, NumbersBoolsAndPadding) {
  // The locale belongs to the whole process and German uses a decimal comma, which would turn 12.5
  // into 12,5 in locale-aware printing. The test sets it back to C at its end for the tests that
  // follow.
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // must not matter
  struct T {
    int64_t v;
    const char* s;
  } th[] = {{0, "0"},          {999, "999"},
            {1000, "1,000"},   {1234567, "1,234,567"},
            {-1234, "-1,234"}, {INT64_MIN, "-9,223,372,036,854,775,808"}};
  // INT64_MIN has no positive counterpart in 64 bits, so formatting by plain negation would
  // overflow.
  for (auto& t : th) EXPECT_EQ(Format::Thousands(t.v), t.s);
  struct F {
    float v;
    const char* s;
  } fl[] = {{50, "50"}, {12.5f, "12.5"}, {0.1f, "0.1"}, {-0.0f, "0"}, {1.75f, "1.75"}, {100000, "100000"}};
  for (auto& f : fl) EXPECT_EQ(Format::Float(f.v), f.s);
  EXPECT_EQ(Format::Bool(true), "True");
  EXPECT_EQ(Format::Bool(false), "False");
  EXPECT_EQ(Format::Pad2(7), "07");
  EXPECT_EQ(Format::Pad2(59), "59");
  EXPECT_EQ(Format::Pad2(123), "123");
  // 2.25 is exact in binary and therefore a true tie, which goes to the even digit.
  EXPECT_EQ(Format::OneDecimal(2.25), "2.2");
  EXPECT_EQ(Format::OneDecimal(3), "3.0");
  std::setlocale(LC_ALL, "C");
}

TEST(Formatting, LowerCaseKeepsMarkupAndCjk) {
  EXPECT_EQ(Format::ToLower("[c][FF3333]Tap HERE[-][/c]"), "[c][ff3333]tap here[-][/c]");
  EXPECT_EQ(Format::ToLower("波音747 ÄÖÜ Ωμέγα ПРИВЕТ"), "波音747 äöü ωμέγα привет");
  // The stray byte must pass through while the letters around it change. The literal is split
  // because B is a hex digit and would be read as part of the escape.
  EXPECT_EQ(Format::ToLower(std::string("A\xff"
                                        "B")),
            std::string("a\xff"
                        "b"));
}

TEST(Formatting, Utf8DecodeRejectsMalformedInput) {
  std::u32string out;
  EXPECT_TRUE(Format::DecodeUtf8("加载中", out));
  EXPECT_EQ(out.size(), 3u);
  // In order: an overlong slash, an overlong three-byte form, a surrogate, a value above U+10FFFF,
  // a sequence cut short and a lone continuation byte.
  for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe4\xb8", "\x80"})
    EXPECT_FALSE(Format::DecodeUtf8(bad, out)) << bad;
}

namespace {
// Returns -1 when its reference is missing, as a guard does for a field content forgot to fill.
int Guarded(const int* field, int& messagesBuilt) {
  // The comma expression counts how often the macro evaluates its message argument.
  TV_ERR_FAIL_COND_V_MSG(!field, -1, (++messagesBuilt, std::string("Probe: no Field")));
  return *field;
}
int SumPresent(const std::vector<const int*>& fields) {
  int sum = 0;
  for (const int* f : fields) {
    // Skips the null entry and carries on with the loop, so the remaining fields are still added.
    TV_ERR_CONTINUE_MSG(!f, "Probe: a missing entry");
    sum += *f;
  }
  return sum;
}
}  // namespace

TEST(Logging, GuardsReturnAndLogOncePerSiteUntilTheNextCapture) {
  int built = 0, value = 7;
  {
    Log::Capture cap;
    EXPECT_EQ(Guarded(&value, built), 7);
    EXPECT_EQ(cap.Entries().size(), 0u);
    // The guard returns -1 on each failing call; just the log line is limited to the first.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Guarded(nullptr, built), -1);
    ASSERT_EQ(cap.Entries().size(), 1u) << "logged once, not every call";
    EXPECT_TRUE(cap.Contains(LogType::Error, "Probe: no Field"));
    EXPECT_EQ(built, 1) << "the message is only built when it is logged";
    // Both nulls hit the same site, so they add one entry, and the two valid fields give 7 + 7 =
    // 14.
    EXPECT_EQ(SumPresent({&value, nullptr, &value, nullptr}), 14);
    EXPECT_EQ(cap.Entries().size(), 2u);
  }
  Log::Capture next;
  EXPECT_EQ(Guarded(nullptr, built), -1);
  EXPECT_TRUE(next.Contains(LogType::Error, "Probe: no Field")) << "a new capture hears each site again";
}

TEST(Formatting, InvalidUtf8IsEscapedByteByByteAndValidTextKept) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"plain", "plain"},
      {"加载中", "加载中"},
      {"a\xff"
       "b",
       "a\\xFFb"},
      {"\xc0\xaf", "\\xC0\\xAF"},           // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // surrogate
      {"中\xe4\xb8", "中\\xE4\\xB8"},       // cut short at the end
      {"\xe4\xb8"
       "x",
       "\\xE4\\xB8x"},
  };
  // Bytes that don't form a valid character become \x and two hex digits; decoding then resumes at
  // the next byte, so the x after a broken sequence survives.
  for (const Case& c : cases) EXPECT_EQ(Format::EscapeInvalidUtf8(c.in), c.out) << c.out;
}

TEST(Logging, CaptureSeesTypesAndMessages) {
  Log::Capture cap;
  Log::Warning("engine cold");
  Log::Error("boom");
  ASSERT_EQ(cap.Entries().size(), 2u);
  // Fixes the numeric value of the warning type, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(cap.Entries()[0].Type), 2);
  EXPECT_TRUE(cap.Contains(LogType::Error, "boom"));
  EXPECT_FALSE(cap.Contains(LogType::Warning, "boom"));
}
