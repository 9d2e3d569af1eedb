#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Font.h"
#include "platform/widgets/Widget.h"

namespace tv {

// Text with the inline mark-up (see ParseMarkup) in a dynamic font. The font size is in UI
// units; glyphs are rasterized at that size (or the shrunk one). Lines break at newlines and,
// when the width is bounded, between words and next to CJK characters.
class Label : public Widget {
 public:
  enum class Overflow {
    ShrinkContent,  // wrap to the width; scale the text down until it fits the rectangle
    ClampContent,   // wrap to the width; lines that do not fit the height are left out
    ResizeFreely,   // no wrapping; the widget takes the text's size
    ResizeHeight,   // wrap to the width; the height follows the text
  };
  enum class Alignment { Automatic, Left, Center, Right };  // Automatic follows the pivot

  Label();

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  // Null means the default font.
  const std::shared_ptr<Font>& GetFont() const;
  void SetFont(std::shared_ptr<Font> f);
  Overflow GetOverflow() const { return overflow_; }
  void SetOverflow(Overflow o);
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a);
  // Extra units between lines.
  int LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(int s);
  bool SupportMarkup() const { return markup_; }
  void SetSupportMarkup(bool on);
  // An outline `width` units wide round every glyph (inline symbols have none), drawn in its own
  // colour: the label's tint leaves it alone, the label's alpha fades it with the text. Width 0
  // (the default) draws none.
  float OutlineWidth() const { return outlineWidth_; }
  const Color& OutlineColor() const { return outlineColor_; }
  void SetOutline(float width, const Color& color);

  // The laid-out text: its size in UI units, the shrink factor and the number of lines.
  Vector2 PrintedSize() const { return printed_; }
  float PrintedScale() const { return scale_; }
  int LineCount() const { return lineCount_; }
  // Characters and symbols laid out (after clamping), for tests and measuring.
  size_t PrintedItemCount() const { return placed_.size(); }

 protected:
  void OnFill(WidgetGeometry& g) override;
  void OnSizeChanged() override;

 private:
  struct Item {
    char32_t Code = 0;  // 0 for symbols and breaks
    const FontSymbol* Symbol = nullptr;
    bool Break = false;
    Color Colour;
    bool IgnoreTint = false;
  };
  struct Placed {
    const Item* Source;
    float X, Baseline;  // pen position in the text block (units, y up from the block top)
    float Advance;
  };
  void Process();
  void CollectItems(const Font& font);
  void PlaceLines(const Font& font);
  float BlockHeight(const Font& font, size_t lines, int px, float k) const;
  // The glyph quad of one laid-out character, offset by (dx, dy); false for symbols and blanks.
  bool GlyphQuad(const Placed& p, float penX, float baseline, WidgetGeometry& g, float dx, float dy,
                 const Color* colour);
  float Advance(const Item& it, int px, float k);
  // Lays the items out at pixel size px drawn with unit factor k; returns lines of placements.
  std::vector<std::vector<Placed>> Lines(int px, float k, float wrapWidth, float& widest);

  std::string text_;
  int fontSize_ = 20;
  std::shared_ptr<Font> font_;
  Overflow overflow_ = Overflow::ResizeFreely;
  Alignment alignment_ = Alignment::Automatic;
  int lineSpacing_ = 0;
  bool markup_ = true;
  bool processing_ = false;
  float outlineWidth_ = 0;
  Color outlineColor_ = Color::Black();

  std::vector<Item> items_;
  std::vector<Placed> placed_;
  std::vector<float> lineWidths_;
  std::vector<int> lineOf_;
  int renderPx_ = 20;
  float unit_ = 1;  // units per rasterized pixel
  float scale_ = 1;
  float lineHeight_ = 0, ascender_ = 0, descender_ = 0;
  Vector2 printed_;
  int lineCount_ = 0;
};

}  // namespace tv
