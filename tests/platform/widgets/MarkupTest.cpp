#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/Format.h"
#include "platform/widgets/Markup.h"

using namespace tv;

namespace {

bool KnownSymbol(std::string_view n) { return n == "star" || n == "time" || n == "space" || n == "星星"; }

// Compact form of the runs: text in quotes, a colour as #RRGGBBAA, "c" for no tint, symbols in
// angle brackets, "/" for a line break, runs separated by "|".
std::string Describe(std::string_view text) {
  std::string out;
  for (const MarkupRun& r : ParseMarkup(text, KnownSymbol)) {
    if (!out.empty()) out += "|";
    if (r.Type == MarkupRun::Kind::LineBreak) {
      out += "/";
      continue;
    }
    out += r.Type == MarkupRun::Kind::Symbol ? "<" + r.Symbol + ">" : "\"" + Format::EncodeUtf8(r.Text) + "\"";
    if (r.HasColour) {
      char buf[16];
      uint32_t v = r.Colour.ToRGBA8();
      std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
      out += buf;
    }
    if (r.IgnoreTint) out += "c";
  }
  return out;
}

struct Case {
  const char* Input;
  const char* Expected;
};

}  // namespace

TEST(Markup, ReadsTagsSymbolsAndOddSequences) {
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"", ""},
      {"[FF3333]red[-] plain", R"("red"#FF3333FF|" plain")"},
      {"[ff3333]lower[-]", R"("lower"#FF3333FF)"},
      {"[fF33aA]mixed", R"("mixed"#FF33AAFF)"},
      {"[FF000080]half", R"("half"#FF000080)"},
      {"[c][FF3333]加载中..[-][/c] (50%) :star:", R"("加载中.."#FF3333FFc|" (50%) "|<star>)"},
      {"[FF0000]a[00FF00]b[-]c[-]d", R"("a"#FF0000FF|"b"#00FF00FF|"c"#FF0000FF|"d")"},
      {"one\ntwo", R"("one"|/|"two")"},
      {"a\r\nb", R"("a"|/|"b")"},
      // Colons that wrap no known symbol are text.
      {"+::::[459F49]$[-]::", R"("+::::"|"$"#459F49FF|"::")"},
      {"[459F49]$[-]: :", R"("$"#459F49FF|": :")"},
      {"$[-]:space::space:", R"("$"|<space>|<space>)"},
      {":: ", R"(":: ")"},
      {":unknown: word", R"(":unknown: word")"},
      {"每个 :星星:", R"("每个 "|<星星>)"},
      {"[FFDD00]:time:[-]:space:1", R"(<time>#FFDD00FF|<space>|"1")"},
      {"12:30 :star", R"("12:30 :star")"},
      // Spare closers (the game's feedback and arrival texts end with them) never show.
      {"No comments![/c]", R"("No comments!")"},
      {"[FFA400]12:30[-][-]", R"("12:30"#FFA400FF)"},
      {"[-]start", R"("start")"},
      // Brackets that hold no tag stay as they are.
      {"[FF33]short [GGGGGG] [x] [] [-", R"("[FF33]short [GGGGGG] [x] [] [-")"},
      {"[FF3333", R"("[FF3333")"},
      {"[c]a[c]b[/c]c[/c]d", R"("ab"c|"cd")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(Markup, LowerCasedPopupTextKeepsItsColours) {
  // The message popup lower-cases whole texts, mark-up included.
  std::string text = Format::ToLower("[c][FF3333]Download the free HD map![-][/c]\n\nTap");
  EXPECT_EQ(Describe(text), R"("download the free hd map!"#FF3333FFc|/|/|"tap")");
}

TEST(Markup, MalformedUtf8BecomesReplacementCharacters) {
  auto runs = ParseMarkup(
      "a\xff"
      "b\xe4\xb8",
      KnownSymbol);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Text, U"a\uFFFDb\uFFFD\uFFFD");
}

TEST(Markup, StripLeavesTheVisibleText) {
  EXPECT_EQ(StripMarkup("[c][FF3333]金钱[-]:[FFFFFF]30,000[-][/c]!", KnownSymbol), U"金钱:30,000!");
}
