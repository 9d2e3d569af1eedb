#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Image.h"
#include "platform/widgets/Atlas.h"

namespace tv {

// Where one rasterized glyph sits in the font's glyph pages and how it is placed on the line.
struct GlyphInfo {
  int Page = 0;
  float U0 = 0, V0 = 0, U1 = 0, V1 = 0;  // V0 is the top row
  int Width = 0, Height = 0;             // bitmap size in pixels
  int BearingX = 0, BearingY = 0;        // from the pen position to the bitmap's top-left, y up
  float Advance = 0;
};

// An inline symbol a label draws for ":name:": a sprite of an atlas, or just blank space.
struct FontSymbol {
  std::shared_ptr<Atlas> SymbolAtlas;  // null: blank advance only
  std::string Sprite;
  float WidthScale = 1.0f;  // blank symbols: width as a fraction of the font size
};

// A dynamic font: FreeType rasterizes glyphs on first use into white-with-coverage pages
// (RGBA images, row 0 at the top). Pages are added as they fill; cached glyphs never move, so a
// page's Version only grows when glyphs are added to it.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Opens a font file (TTF/OTF/TTC); null with a logged error when it cannot be read.
  static std::shared_ptr<Font> Load(const std::string& path, int faceIndex = 0, int pageSize = 1024);
  // Asks fontconfig for an installed font that covers the language ("zh-cn"); empty when none.
  // Noto CJK is preferred where present, then WenQuanYi Micro Hei, then whatever fontconfig ranks.
  static std::string FindSystemFont(std::string_view language = "zh-cn", int* faceIndex = nullptr);
  // The shared default font: a CJK-capable system font with the standard symbols (":star:",
  // ":time:", ":space:", ":星星:") from the default atlas. Null (logged once) without such a font.
  static const std::shared_ptr<Font>& Default();

  const std::string& Path() const { return path_; }
  const std::string& FamilyName() const { return family_; }
  bool HasCharacter(char32_t c) const;

  // The glyph at a pixel size (clamped to 4..256), rasterized on first use. Characters the font
  // lacks draw as its missing-glyph box.
  const GlyphInfo& GetGlyph(char32_t c, int pixelSize);
  float Ascender(int pixelSize) const;
  float Descender(int pixelSize) const;  // negative
  float LineHeight(int pixelSize) const;
  float Kerning(char32_t left, char32_t right, int pixelSize);

  const std::vector<std::unique_ptr<Image>>& Pages() const { return pages_; }
  const Image* Page(int i) const { return pages_[static_cast<size_t>(i)].get(); }
  size_t GlyphCount() const { return glyphs_.size(); }
  int PageSize() const { return pageSize_; }

  void AddSymbol(const std::string& name, FontSymbol symbol) { symbols_[name] = std::move(symbol); }
  const FontSymbol* FindSymbol(std::string_view name) const;
  bool HasSymbol(std::string_view name) const { return FindSymbol(name) != nullptr; }

 private:
  Font() = default;
  struct Impl;
  void SetSize(int pixelSize) const;
  bool Place(int w, int h, int& x, int& y);

  std::unique_ptr<Impl> impl_;
  std::string path_, family_;
  int pageSize_ = 1024;
  std::vector<std::unique_ptr<Image>> pages_;
  // Shelf packer state of the last page.
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
  std::unordered_map<std::string, FontSymbol> symbols_;
};

}  // namespace tv
