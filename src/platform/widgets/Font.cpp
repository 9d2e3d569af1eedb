/*
 * Opens font files with FreeType, rasterizes glyphs on demand into shared image pages and finds a
 * suitable system font through fontconfig. GetGlyph is the main path: it checks the cache, sets
 * the face size, renders, asks Place for room and copies the coverage in. The face has one current
 * size, shared by glyph, metric and kerning calls, so each of them sets it first. Even const
 * metric calls change that state, so calls on one font must not overlap between threads.
 */
#include "platform/widgets/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/tasks/Jobs.h"

namespace tv {

struct Font::Impl {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  mutable int CurrentSize = 0;
  ~Impl() {
    // The face goes first, because closing the library also destroys the faces it still owns.
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
};

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, int faceIndex, int pageSize) {
  std::shared_ptr<Font> f(new Font());
  f->impl_ = std::make_unique<Impl>();
  if (FT_Init_FreeType(&f->impl_->Library) != 0) {
    Log::Error("Font: FreeType could not start");
    return nullptr;
  }
  // On failure the Impl destructor still releases the library that was already started.
  if (FT_New_Face(f->impl_->Library, path.c_str(), faceIndex, &f->impl_->Face) != 0) {
    Log::Error("Font: cannot open font file \"" + path + "\"");
    return nullptr;
  }
  FT_Select_Charmap(f->impl_->Face, FT_ENCODING_UNICODE);
  f->path_ = path;
  f->family_ = f->impl_->Face->family_name ? f->impl_->Face->family_name : "";
  f->pageSize_ = std::clamp(pageSize, 64, 4096);
  return f;
}

std::string Font::FindSystemFont(std::string_view language, int* faceIndex) {
  // A private configuration, released at the end, so nothing stays allocated.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string lang(language);
  std::string result;
  int index = 0;
  // Preferred families first; each must really cover the language.
  const char* preferred[] = {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei", nullptr};
  // Passes 0 to 2 try the named families; pass 3 reaches the null entry and accepts any family
  // that covers the language.
  for (int k = 0; preferred[k] || k == 3; ++k) {
    FcPattern* pat = FcPatternCreate();
    if (preferred[k]) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(preferred[k]));
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(config, pat, &res);
    if (match) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      FcLangSet* have = nullptr;
      bool covers = FcPatternGetLangSet(match, FC_LANG, 0, &have) == FcResultMatch &&
                    FcLangSetHasLang(have, reinterpret_cast<const FcChar8*>(lang.c_str())) != FcLangDifferentLang;
      // Fontconfig returns its closest match even when the requested family is not installed, so
      // the name is compared before the match counts.
      bool familyOk = !preferred[k] || (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                                        std::strcmp(reinterpret_cast<const char*>(family), preferred[k]) == 0);
      if (covers && familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The file string belongs to the match pattern, so it is copied before that is destroyed.
        result = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
      }
      FcPatternDestroy(match);
    }
    FcLangSetDestroy(ls);
    FcPatternDestroy(pat);
    if (!result.empty()) break;
    if (!preferred[k]) break;
  }
  FcConfigDestroy(config);
  if (faceIndex) *faceIndex = index;
  return result;
}

const std::shared_ptr<Font>& Font::Default() {
  // A failed lookup is kept as well: the null result stays for the rest of the run and the search
  // is not repeated.
  static const std::shared_ptr<Font> font = [] {
    // The font lookup runs on a worker while the atlas for the symbols is painted.
    auto lookup = Job<std::pair<std::string, int>>::Start([] {
      int face = 0;
      std::string file = FindSystemFont("zh-cn", &face);
      return std::make_pair(file, face);
    });
    const auto& atlas = Atlas::Default();
    const auto [path, index] = lookup->Take();
    if (path.empty()) {
      Log::Error(
          "Font: no installed font covers Chinese (install fonts-wqy-microhei or fonts-noto-cjk); labels stay empty");
      return std::shared_ptr<Font>();
    }
    auto f = Load(path, index);
    if (!f) return f;
    f->AddSymbol("star", {atlas, "star"});
    f->AddSymbol("星星", {atlas, "star"});
    f->AddSymbol("time", {atlas, "clock"});
    // Blank width is a fraction of the font size: 0.3 at 20 pixels gives 6 pixels.
    f->AddSymbol("space", {nullptr, "", 0.3f});
    // Spacing tokens of the game's texts: "::" a hair space, ": :" a word space.
    f->AddSymbol("", {nullptr, "", 0.08f});
    f->AddSymbol(" ", {nullptr, "", 0.3f});
    return f;
  }();
  return font;
}

bool Font::HasCharacter(char32_t c) const { return FT_Get_Char_Index(impl_->Face, c) != 0; }

void Font::SetSize(int px) const {
  // Skips FreeType's rescaling when the size is unchanged. Changing the face size elsewhere would
  // make CurrentSize stale.
  if (impl_->CurrentSize == px) return;
  FT_Set_Pixel_Sizes(impl_->Face, 0, static_cast<FT_UInt>(px));
  impl_->CurrentSize = px;
}

float Font::Ascender(int px) const {
  px = std::clamp(px, 4, 256);
  SetSize(px);
  // FreeType metrics are in 1/64 pixel: 1216 means 19 pixels.
  return impl_->Face->size->metrics.ascender / 64.0f;
}
float Font::Descender(int px) const {
  px = std::clamp(px, 4, 256);
  SetSize(px);
  return impl_->Face->size->metrics.descender / 64.0f;
}
float Font::LineHeight(int px) const {
  px = std::clamp(px, 4, 256);
  SetSize(px);
  return impl_->Face->size->metrics.height / 64.0f;
}

float Font::Kerning(char32_t left, char32_t right, int px) {
  if (!FT_HAS_KERNING(impl_->Face)) return 0;
  px = std::clamp(px, 4, 256);
  SetSize(px);
  FT_Vector k;
  FT_UInt a = FT_Get_Char_Index(impl_->Face, left), b = FT_Get_Char_Index(impl_->Face, right);
  // Glyph index 0 means the font lacks the character, so such a pair gets no kerning.
  if (!a || !b || FT_Get_Kerning(impl_->Face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0;
  return k.x / 64.0f;
}

// Packs glyphs left to right on shelves as high as their tallest glyph, with one pixel of padding
// on each side. On a 1024 page, glyphs 30 wide take 32 each, so 32 fit on a shelf and the next one
// opens a new shelf. Returns false, leaving x and y alone, only if the glyph exceeds an empty
// page.
bool Font::Place(int w, int h, int& x, int& y) {
  const int pad = 1;
  if (w + 2 * pad > pageSize_ || h + 2 * pad > pageSize_) return false;
  if (pages_.empty()) {
    pages_.push_back(std::make_unique<Image>(pageSize_, pageSize_));
    shelfX_ = shelfY_ = shelfH_ = 0;
  }
  if (shelfX_ + w + 2 * pad > pageSize_) {  // next shelf
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  // Space left on the old page is abandoned, so the newest page is the one being filled; GetGlyph
  // relies on this for its page index.
  if (shelfY_ + h + 2 * pad > pageSize_) {  // next page
    pages_.push_back(std::make_unique<Image>(pageSize_, pageSize_));
    shelfX_ = shelfY_ = shelfH_ = 0;
  }
  x = shelfX_ + pad;
  y = shelfY_ + pad;
  shelfX_ += w + 2 * pad;
  shelfH_ = std::max(shelfH_, h + 2 * pad);
  return true;
}

const GlyphInfo& Font::GetGlyph(char32_t c, int px) {
  px = std::clamp(px, 4, 256);
  // The size needs 9 bits because 256 is allowed. Character 65 at 20 pixels gives 65 * 512 + 20 =
  // 33300.
  uint64_t key = (static_cast<uint64_t>(c) << 9) | static_cast<uint64_t>(px);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  GlyphInfo g;
  SetSize(px);
  FT_Face face = impl_->Face;
  FT_UInt index = FT_Get_Char_Index(face, c);
  // If loading fails, the zeroed entry is cached too, so the character is not tried again at this
  // size.
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.Advance = slot->advance.x / 64.0f;
    g.BearingX = slot->bitmap_left;
    g.BearingY = slot->bitmap_top;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    int x = 0, y = 0;
    // Glyphs without pixels, such as a space, keep their advance but have zero size. The same
    // happens when the bitmap is not 8-bit gray or does not fit a page.
    if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY && Place(w, h, x, y)) {
      g.Page = static_cast<int>(pages_.size()) - 1;
      Image& page = *pages_.back();
      for (int r = 0; r < h; ++r) {
        // Rows are stepped by pitch, which may differ from the width because of row padding.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (int col = 0; col < w; ++col) {
          uint8_t* p = page.At(x + col, y + r);
          p[0] = p[1] = p[2] = 255;
          p[3] = src[col];
        }
      }
      page.Touch();
      g.Width = w;
      g.Height = h;
      float s = static_cast<float>(pageSize_);
      g.U0 = x / s;
      g.V0 = y / s;
      g.U1 = (x + w) / s;
      g.V1 = (y + h) / s;
    }
  }
  // Unordered map elements stay in place when the table grows, so returned references remain valid
  // as more glyphs are added.
  return glyphs_.emplace(key, g).first->second;
}

const FontSymbol* Font::FindSymbol(std::string_view name) const {
  auto it = symbols_.find(std::string(name));
  return it == symbols_.end() ? nullptr : &it->second;
}

}  // namespace tv
