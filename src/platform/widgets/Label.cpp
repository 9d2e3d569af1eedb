/*
 * Breaks text into lines, caches where the characters and symbols go, and draws quads from that
 * cache. Setters that affect layout run Process, which builds items_ in CollectItems and then
 * calls PlaceLines, which uses Lines for the wrapping; OnFill later reads the result without
 * wrapping again. The entries of placed_ point into items_, so items_ must stay untouched from the
 * moment Lines runs until both are cleared together. Sizes are rasterized pixels times a unit
 * factor k, kept after layout as renderPx_ and unit_.
 */
#include "platform/widgets/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/Markup.h"

namespace tv {

namespace {
bool IsCjk(char32_t c) {
  // Full-width punctuation such as U+FF0C counts as CJK here, so it takes IsCloser to stop Lines
  // from breaking in front of it.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Punctuation that must not start a line.
bool IsCloser(char32_t c) {
  switch (c) {
    case U'，':
    case U'。':
    case U'！':
    case U'？':
    case U'：':
    case U'；':
    case U'、':
    case U'）':
    case U'!':
    case U'?':
    case U',':
    case U'.':
    case U':':
    case U';':
    case U')': return true;
    default: return false;
  }
}
}  // namespace

Label::Label() { SetSizeSilently(0, 0); }

void Label::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Process();
}
void Label::SetFontSize(int size) {
  // Clamping before the comparison spares a layout when 300 is asked for at 256, and the lower
  // bound keeps the division by fontSize_ in PlaceLines valid.
  size = std::clamp(size, 1, 256);
  if (size == fontSize_) return;
  fontSize_ = size;
  Process();
}
const std::shared_ptr<Font>& Label::GetFont() const { return font_ ? font_ : Font::Default(); }
void Label::SetFont(std::shared_ptr<Font> f) {
  font_ = std::move(f);
  Process();
}
void Label::SetOverflow(Overflow o) {
  if (o == overflow_) return;
  overflow_ = o;
  Process();
}
void Label::SetAlignment(Alignment a) {
  if (a == alignment_) return;
  // Line breaks don't depend on the alignment; OnFill applies it, so no new layout is needed.
  alignment_ = a;
  MarkAsChanged();
}
void Label::SetLineSpacing(int s) {
  if (s == lineSpacing_) return;
  lineSpacing_ = s;
  Process();
}
void Label::SetSupportMarkup(bool on) {
  if (on == markup_) return;
  markup_ = on;
  Process();
}

void Label::SetOutline(float width, const Color& color) {
  outlineWidth_ = std::max(0.0f, width);
  outlineColor_ = color;
  MarkAsChanged();
}

void Label::OnSizeChanged() {
  // ResizeFreely ignores the widget's width, so a new size leaves its layout as it was. The flag
  // keeps a resize made inside Process from starting a second layout.
  if (!processing_ && overflow_ != Overflow::ResizeFreely) Process();
}

float Label::Advance(const Item& it, int px, float k) {
  if (it.Break) return 0;
  if (it.Symbol) {
    const FontSymbol& s = *it.Symbol;
    // A symbol is one font size tall and keeps its sprite's proportions: a 32 by 16 sprite at px
    // 20 and k 1 advances 40. A sprite that is missing or has no height takes a square.
    float h = px * k;
    if (!s.SymbolAtlas) return h * s.WidthScale;
    const SpriteData* sd = s.SymbolAtlas->Find(s.Sprite);
    return sd && sd->Height > 0 ? h * sd->Width / sd->Height : h;
  }
  return GetFont()->GetGlyph(it.Code, px).Advance * k;
}

std::vector<std::vector<Label::Placed>> Label::Lines(int px, float k, float wrapWidth, float& widest) {
  std::vector<std::vector<Placed>> lines(1);
  std::vector<float> widths(1, 0.0f);
  widest = 0;
  Font& font = *GetFont();
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (it.Break) {
      lines.emplace_back();
      widths.push_back(0);
      continue;
    }
    auto& line = lines.back();
    float pen = widths.back();
    if (!line.empty() && !it.Symbol && !line.back().Source->Symbol && line.back().Source->Code)
      pen += font.Kerning(line.back().Source->Code, it.Code, px) * k;
    float adv = Advance(it, px, k);
    // Spaces may run past the edge instead of wrapping, and an empty line takes its first item
    // however wide it is. The 0.01 absorbs rounding.
    if (wrapWidth > 0 && !line.empty() && pen + adv > wrapWidth + 0.01f && it.Code != U' ') {
      // Find the last place on this line where it may break.
      size_t cut = line.size();
      // The search runs backwards from the gap before the new item. When the d of "ab cd"
      // overflows, j = 4 (between c and d) fails and j = 3 follows the space, so c moves down with
      // d and the first line ends as "ab".
      for (size_t j = line.size(); j > 0; --j) {
        const Item* prev = line[j - 1].Source;
        const Item* next = j < line.size() ? line[j].Source : &it;
        bool ok = prev->Code == U' ' ||
                  ((IsCjk(prev->Code) || IsCjk(next->Code) || prev->Symbol || next->Symbol) && !IsCloser(next->Code));
        if (ok) {
          cut = j;
          break;
        }
        cut = 0;
      }
      if (cut == 0) cut = line.size();  // one long word: break inside it
      std::vector<Placed> rest(line.begin() + static_cast<ptrdiff_t>(cut), line.end());
      line.resize(cut);
      while (!line.empty() && line.back().Source->Code == U' ') line.pop_back();
      float w = line.empty() ? 0 : line.back().X + line.back().Advance;
      widths.back() = w;
      lines.emplace_back();
      widths.push_back(0);
      float x = 0;
      for (auto& p : rest) {
        if (lines.back().empty() && p.Source->Code == U' ') continue;
        p.X = x;
        x += p.Advance;
        lines.back().push_back(p);
      }
      widths.back() = x;
      pen = x;
    }
    auto& cur = lines.back();
    // Spaces right after an explicit newline stay as indentation. With more than one line i is at
    // least 1, so items_[i - 1] exists.
    if (wrapWidth > 0 && cur.empty() && it.Code == U' ' && lines.size() > 1 && !items_[i - 1].Break) continue;
    cur.push_back({&it, pen, 0, adv});
    widths.back() = pen + adv;
  }
  // Trailing spaces are left out of the widths, so they don't shift centred or right-aligned
  // lines; a space inside a line still counts through the X of the character after it.
  for (size_t l = 0; l < lines.size(); ++l) {
    float w = 0;
    for (auto& p : lines[l])
      if (p.Source->Code != U' ') w = std::max(w, p.X + p.Advance);
    widths[l] = w;
    widest = std::max(widest, w);
  }
  // Each call overwrites lineWidths_, so the call whose lines are kept must come last.
  lineWidths_ = widths;
  return lines;
}

void Label::Process() {
  processing_ = true;
  items_.clear();
  placed_.clear();
  lineWidths_.clear();
  lineOf_.clear();
  const std::shared_ptr<Font>& font = GetFont();
  printed_ = {};
  lineCount_ = 0;
  scale_ = 1;
  if (!font) {
    MarkAsChanged();
    processing_ = false;
    return;
  }
  CollectItems(*font);
  PlaceLines(*font);
  if (overflow_ == Overflow::ResizeFreely)
    SetSizeSilently(std::ceil(printed_.x), std::ceil(printed_.y));
  else if (overflow_ == Overflow::ResizeHeight)
    SetSizeSilently(Width(), std::ceil(printed_.y));
  MarkAsChanged();
  processing_ = false;
}

// The text as a list of characters, symbols and line breaks, each with its colour.
void Label::CollectItems(const Font& font) {
  if (!markup_) {
    for (char32_t c : DecodeUtf8Lenient(text_)) {
      Item it;
      if (c == U'\n')
        it.Break = true;
      else if (c != U'\r')
        it.Code = c;
      else
        continue;
      items_.push_back(it);
    }
    return;
  }
  auto isSymbol = [&](std::string_view n) { return font.HasSymbol(n); };
  for (auto& run : ParseMarkup(text_, isSymbol)) {
    Item base;
    base.Colour = run.Colour;
    base.IgnoreTint = run.IgnoreTint;
    if (run.Type == MarkupRun::Kind::LineBreak) {
      base.Break = true;
      items_.push_back(base);
    } else if (run.Type == MarkupRun::Kind::Symbol) {
      // The item keeps a bare pointer obtained from this font, so changing the font must rebuild
      // the items, as SetFont does.
      base.Symbol = font.FindSymbol(run.Symbol);
      items_.push_back(base);
    } else {
      for (char32_t c : run.Text) {
        base.Code = c == U'\t' ? U' ' : c;
        items_.push_back(base);
      }
    }
  }
}

float Label::BlockHeight(const Font& font, size_t lines, int px, float k) const {
  // Spacing counts between lines only: three lines of 24 with spacing 4 give 28 * 3 - 4 = 80.
  float lh = font.LineHeight(px) * k + lineSpacing_;
  return lines == 0 ? 0.0f : lh * lines - lineSpacing_;
}

// Lines at the size the overflow mode allows, placed on their baselines; what fits is kept.
void Label::PlaceLines(const Font& font) {
  const bool wraps = overflow_ != Overflow::ResizeFreely;
  const float wrapWidth = wraps ? Width() : 0;
  float widest = 0;
  int px = fontSize_;
  float k = 1;
  auto lines = Lines(px, k, wrapWidth, widest);
  if (overflow_ == Overflow::ShrinkContent && !items_.empty()) {
    // Measure at the full size, then shrink one unit at a time until it fits.
    float s = 1;
    // Trials scale the metrics of the full font size by s and wrap afresh, since smaller text may
    // need fewer lines. If even size 4 doesn't fit, its scale is kept; a font size below 4 skips
    // the loop and stays at scale 1.
    for (int size = fontSize_; size >= 4; --size) {
      s = static_cast<float>(size) / fontSize_;
      float w = 0;
      auto trial = Lines(fontSize_, s, wrapWidth, w);
      if (BlockHeight(font, trial.size(), fontSize_, s) <= Height() + 0.01f && w <= wrapWidth + 0.01f) break;
    }
    scale_ = s;
    // Rasterize at the shrunk size so small text stays crisp.
    px = std::max(4, static_cast<int>(std::lround(fontSize_ * s)));
    // k makes up for the lower limit of px: 24 shrunk to 18 gives px 18 and k 1, while font size 3
    // gives px 4 and k 0.75.
    k = fontSize_ * s / px;
    lines = Lines(px, k, wrapWidth, widest);
  }

  lineHeight_ = font.LineHeight(px) * k + lineSpacing_;
  ascender_ = font.Ascender(px) * k;
  descender_ = font.Descender(px) * k;
  size_t keep = lines.size();
  if (overflow_ == Overflow::ClampContent) {
    // Only whole lines are kept: a height of 60 with lines of 24 and no spacing holds two, and a
    // height below one line keeps none.
    keep = 0;
    while (keep < lines.size() && BlockHeight(font, keep + 1, px, k) <= Height() + 0.01f) ++keep;
  }
  renderPx_ = px;
  unit_ = k;
  for (size_t l = 0; l < keep; ++l) {
    for (auto& p : lines[l]) {
      Placed q = p;
      // y points up from the block's top, so with ascender 18 and line height 24 the first
      // baselines are -18 and -42.
      q.Baseline = -ascender_ - static_cast<float>(l) * lineHeight_;
      placed_.push_back(q);
      lineOf_.push_back(static_cast<int>(l));
    }
  }
  lineWidths_.resize(keep);
  lineCount_ = static_cast<int>(keep);
  float shownWidest = 0;
  // widest may include lines that were clamped away, so the shown ones are measured again.
  for (float w : lineWidths_) shownWidest = std::max(shownWidest, w);
  printed_ = {shownWidest, BlockHeight(font, keep, px, k)};
}

bool Label::GlyphQuad(const Placed& p, float penX, float baseline, WidgetGeometry& g, float dx, float dy,
                      const Color* colour) {
  const Item& it = *p.Source;
  if (it.Symbol || it.Break) return false;
  const GlyphInfo& gi = GetFont()->GetGlyph(it.Code, renderPx_);
  if (gi.Width == 0 || gi.Height == 0) return false;
  float gx = penX + gi.BearingX * unit_ + dx, gy = baseline + gi.BearingY * unit_ + dy;
  g.AddQuad(GetFont()->Page(gi.Page), nullptr, gx, gy - gi.Height * unit_, gx + gi.Width * unit_, gy, gi.U0, gi.V0,
            gi.U1, gi.V1, colour ? *colour : it.Colour, colour ? true : it.IgnoreTint);
  return true;
}

void Label::OnFill(WidgetGeometry& g) {
  const std::shared_ptr<Font>& font = GetFont();
  if (!font || placed_.empty()) return;
  UiRect r = LocalRect();
  Vector2 piv = PivotOffset();
  Alignment align = alignment_;
  if (align == Alignment::Automatic)
    align = piv.x < 0.25f ? Alignment::Left : piv.x > 0.75f ? Alignment::Right : Alignment::Center;
  // The block sits at the top, middle or bottom of the rectangle, following the pivot's row.
  float top = piv.y > 0.75f ? r.Top : piv.y < 0.25f ? r.Bottom + printed_.y : (r.Top + r.Bottom + printed_.y) * 0.5f;
  auto pen = [&](size_t i) {
    float lineW = lineWidths_[static_cast<size_t>(lineOf_[i])];
    float x0 = r.Left;
    if (align == Alignment::Center)
      x0 = (r.Left + r.Right - lineW) * 0.5f;
    else if (align == Alignment::Right)
      x0 = r.Right - lineW;
    return Vector2(x0 + placed_[i].X, top + placed_[i].Baseline);
  };
  // The whole outline goes first, so no glyph's outline covers its neighbour.
  if (outlineWidth_ > 0) {
    // The diagonal offsets have length 1 as well (0.7071 is about the square root of one half), so
    // all eight copies sit at the same distance.
    constexpr float d = 0.7071f;
    const Vector2 ring[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-d, -d}, {-d, d}, {d, -d}, {d, d}};
    for (size_t i = 0; i < placed_.size(); ++i) {
      Color c = outlineColor_;
      c.a *= placed_[i].Source->Colour.a;
      const Vector2 at = pen(i);
      // Whether a glyph has a quad doesn't depend on the offset, so the first false ends the ring
      // for blanks and symbols.
      for (const Vector2& o : ring)
        if (!GlyphQuad(placed_[i], at.x, at.y, g, o.x * outlineWidth_, o.y * outlineWidth_, &c)) break;
    }
  }
  for (size_t i = 0; i < placed_.size(); ++i) {
    const Vector2 at = pen(i);
    if (GlyphQuad(placed_[i], at.x, at.y, g, 0, 0, nullptr) || !placed_[i].Source->Symbol) continue;
    const FontSymbol& s = *placed_[i].Source->Symbol;
    if (!s.SymbolAtlas) continue;
    const SpriteData* sd = s.SymbolAtlas->Find(s.Sprite);
    const Image& img = s.SymbolAtlas->GetImage();
    if (!sd || img.Width == 0 || img.Height == 0) continue;
    // The same height as in Advance, so a sprite fills the width the layout reserved for it.
    float h = renderPx_ * unit_;
    float bottom = at.y + descender_ * 0.6f;
    g.AddQuad(&img, nullptr, at.x, bottom, at.x + placed_[i].Advance, bottom + h, static_cast<float>(sd->X) / img.Width,
              static_cast<float>(sd->Y) / img.Height, static_cast<float>(sd->X + sd->Width) / img.Width,
              static_cast<float>(sd->Y + sd->Height) / img.Height, placed_[i].Source->Colour,
              placed_[i].Source->IgnoreTint);
  }
}

}  // namespace tv
