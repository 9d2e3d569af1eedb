/*
 * Lays out text in labels, rasterizes its glyphs with an installed font, and checks the sizes,
 * line counts and vertices that result. A font draws glyphs into page images on demand and caches
 * them; a label wraps, scales or clips its text by its overflow mode and gives four vertices per
 * visible glyph or symbol. Since installed fonts differ, most measurements are compared with a
 * tolerance or a lower bound instead of exact values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"

using namespace tv;

namespace {
class Labels : public tv::test::UiFixture {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the tests below may use the
    // default font without a null check.
    if (!Font::Default()) GTEST_SKIP() << "no CJK-capable font installed (fonts-wqy-microhei or fonts-noto-cjk)";
  }
  // The overflow mode is left at its default, which sizes the label to its text. That lets a test
  // use such a label to measure a string.
  Label* MakeLabel(const std::string& text, int size = 24) {
    auto* l = Add<Label>("label");
    l->SetFontSize(size);
    l->SetText(text);
    return l;
  }
};

// Counts the pixels in the glyph's rectangle whose alpha is above 128, as proof that something was
// drawn. The glyph must come from the same font, because its page number is looked up there.
int Coverage(const Font& f, const GlyphInfo& g) {
  const Image& page = *f.Page(g.Page);
  // U0 and V0 are fractions of the page, so 0.25 on a page 128 wide is pixel column 32.
  int x0 = static_cast<int>(g.U0 * page.Width), y0 = static_cast<int>(g.V0 * page.Height);
  int sum = 0;
  for (int y = 0; y < g.Height; ++y)
    for (int x = 0; x < g.Width; ++x) sum += page.At(x0 + x, y0 + y)[3] > 128 ? 1 : 0;
  return sum;
}
}  // namespace

TEST_F(Labels, CjkGlyphsRasterizeOnceIntoThePages) {
  const auto& font = Font::Default();
  EXPECT_TRUE(font->HasCharacter(U'加'));
  EXPECT_TRUE(font->HasCharacter(U'A'));
  const GlyphInfo& g = font->GetGlyph(U'载', 32);
  EXPECT_GT(g.Width, 16);
  EXPECT_GT(g.Advance, 24);
  EXPECT_GT(Coverage(*font, g), 50) << "ink in the page";
  uint64_t version = font->Page(g.Page)->Version;
  // The same address shows that the second lookup returns the stored entry, and the unchanged page
  // version shows that nothing was drawn again.
  EXPECT_EQ(&font->GetGlyph(U'载', 32), &g) << "cached";
  EXPECT_EQ(font->Page(g.Page)->Version, version) << "no upload for a cached glyph";
}

TEST_F(Labels, GlyphPagesGrowAndKeepEarlierGlyphs) {
  auto small = Font::Load(Font::Default()->Path(), 0, 128);
  ASSERT_TRUE(small);
  // A copy, so the values from before the pages grew can be compared with those of a later lookup.
  const GlyphInfo first = small->GetGlyph(U'一', 24);
  for (char32_t c = 0x4E00; c < 0x4E00 + 120; ++c) small->GetGlyph(c, 24);
  EXPECT_GT(small->Pages().size(), 3u);
  const GlyphInfo& again = small->GetGlyph(U'一', 24);
  EXPECT_EQ(again.Page, first.Page);
  EXPECT_EQ(again.U0, first.U0);
  EXPECT_EQ(again.V0, first.V0);
  EXPECT_GT(Coverage(*small, again), 10);
  // 0x4E00 is the character already loaded above, so the loop asks for it again and the count is
  // 120, not 121.
  EXPECT_EQ(small->GlyphCount(), 120u);
}

TEST_F(Labels, MissingFilesAreReportedAndNothingBreaks) {
  Log::Capture cap;
  EXPECT_EQ(Font::Load("no/such/font.ttf"), nullptr);
  EXPECT_TRUE(cap.Contains(LogType::Error, "no/such/font.ttf"));
  Label* l = MakeLabel("\uE000\uFFFF x");  // characters no font has
  EXPECT_GT(l->Width(), 0);
}

TEST_F(Labels, ResizeFreelyFollowsTheTextAndBreaksAtNewlines) {
  Label* l = MakeLabel("加载中");
  float one = l->Width();
  // Three full-width characters at size 24 take roughly 72 units.
  EXPECT_GT(one, 60);
  EXPECT_EQ(l->LineCount(), 1);
  l->SetText("加载中加载中");
  EXPECT_NEAR(l->Width(), 2 * one, 2);
  l->SetText("加载中\n第二行\n3");
  EXPECT_EQ(l->LineCount(), 3);
  // The width follows the widest line, which again holds three characters.
  EXPECT_NEAR(l->Width(), one, 2);
  EXPECT_GT(l->Height(), 3 * 24);
}

TEST_F(Labels, MarkupColoursTintAndSymbolsReachTheVertices) {
  Label* l = MakeLabel("[c][FF3333]加载中..[-][/c] (50%) :star:");
  l->SetColor(Color(0, 0, 1, 1));  // blue tint
  UiDrawList list = Draw();
  const uint32_t red = Color::FromBytes(0xFF, 0x33, 0x33).ToRGBA8();
  const uint32_t blue = Color(0, 0, 1, 1).ToRGBA8();
  size_t redVerts = 0, blueVerts = 0;
  for (auto& v : list.Vertices) {
    redVerts += v.rgba == red ? 1 : 0;
    blueVerts += v.rgba == blue ? 1 : 0;
  }
  // Five characters inside [c] keep their own red, at four vertices each.
  EXPECT_EQ(redVerts, 5u * 4) << "加载中.. ignores the tint";
  // The five characters of "(50%)" and the star take the label's blue. Spaces give no vertices and
  // are not counted.
  EXPECT_EQ(blueVerts, (5u + 1) * 4) << "(50%) and the star take it";
  // Glyphs and the star come from different images: two batches.
  ASSERT_EQ(list.Batches.size(), 2u);
  EXPECT_NE(list.Batches[0].image, list.Batches[1].image);
  // The unmatched and stray pieces never show as mark-up; "::" is the font's hair space, so
  // "+", two spaces, "$" and one more space are laid out.
  l->SetText("+::::[459F49]$[-]::[/c]");
  EXPECT_EQ(l->PrintedItemCount(), 5u);
}

TEST_F(Labels, OutlinesRingTheGlyphsBeneathThemUntinted) {
  Label* l = MakeLabel("AB :star:");
  l->SetColor(Color(0, 0, 1, 0.5f));
  l->SetOutline(2, Color(0, 0, 0, 0.5f));
  UiDrawList list = Draw();
  // Eight ring quads for each of A and B, then the two glyphs, then the star (blanks draw nothing).
  ASSERT_EQ(list.Vertices.size(), (2u * 8 + 2 + 1) * 4);
  const uint32_t ring = Color(0, 0, 0, 0.25f).ToRGBA8();  // its own colour, faded with the label
  // A quad has four vertices, so q * 4 is the first corner of quad q. Quads 0 to 15 are the rings
  // of both letters, and quad 16 is the letter A itself.
  for (size_t q = 0; q < 16; ++q) EXPECT_EQ(list.Vertices[q * 4].rgba, ring) << "ring quad " << q;
  EXPECT_EQ(list.Vertices[16 * 4].rgba, Color(0, 0, 1, 0.5f).ToRGBA8()) << "glyphs draw over the whole outline";
  EXPECT_NEAR(list.Vertices[0].x, list.Vertices[16 * 4].x - 2, 1e-3) << "A's first ring quad sits 2 units left of A";
  l->SetOutline(0, Color::Black());
  // A width of 0 turns the outline off and leaves three quads: A, B and the star.
  EXPECT_EQ(Draw().Vertices.size(), 3u * 4);
}

TEST_F(Labels, OverflowModes) {
  const std::string text = "你想要解锁飞机花费这么多的金钱吗 and some English words too";
  Label* wrap = MakeLabel(text);
  // The width stays as set while the height follows the wrapped lines, rounded up to a whole unit.
  wrap->SetOverflow(Label::Overflow::ResizeHeight);
  wrap->SetWidth(200);
  EXPECT_GT(wrap->LineCount(), 3);
  EXPECT_LE(wrap->PrintedSize().x, 200.5f);
  EXPECT_FLOAT_EQ(wrap->Height(), std::ceil(wrap->PrintedSize().y));

  Label* shrink = MakeLabel(text);
  shrink->SetOverflow(Label::Overflow::ShrinkContent);
  shrink->SetSize(200, 40);
  // The text is scaled down until it fits both sides of the box; the extra 0.5 allows for
  // rounding.
  EXPECT_LT(shrink->PrintedScale(), 1);
  EXPECT_LE(shrink->PrintedSize().y, 40.5f);
  EXPECT_LE(shrink->PrintedSize().x, 200.5f);

  Label* clamp = MakeLabel("one\ntwo\nthree");
  clamp->SetOverflow(Label::Overflow::ClampContent);
  clamp->SetSize(200, 40);
  // A height of 40 has room for one line at size 24 but not two. Lines that don't fit are dropped,
  // and they return when the label grows.
  EXPECT_EQ(clamp->LineCount(), 1);
  clamp->SetHeight(300);
  EXPECT_EQ(clamp->LineCount(), 3);
}

TEST_F(Labels, WordsWrapWholeAndCjkWrapsAnywhere) {
  Label* l = MakeLabel("alpha beta gamma");
  l->SetOverflow(Label::Overflow::ResizeHeight);
  float alphaBeta = MakeLabel("alpha beta")->Width();
  // Wide enough for "alpha beta" with 4 units to spare, but not for "gamma", which must move down
  // as a whole word.
  l->SetWidth(alphaBeta + 4);
  EXPECT_EQ(l->LineCount(), 2);
  EXPECT_NEAR(l->PrintedSize().x, alphaBeta, 1.5f);
  Label* cjk = MakeLabel("收集它们您将在飞行结束时获得一颗额外的星星");
  cjk->SetOverflow(Label::Overflow::ResizeHeight);
  cjk->SetWidth(24 * 5 + 2);
  // A width of 122 holds five characters of 24, so the 21 characters give four full lines and one
  // with a single character.
  EXPECT_EQ(cjk->LineCount(), 5);
}
