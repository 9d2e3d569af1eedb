/*
 * Turns a baked atlas on disk into installed sprite pages. The index is parsed and checked first,
 * then each page's image is read, then the sprites are checked against their images and added to
 * their pages. The finished set is installed in one go, so a failure at any step leaves the atlas
 * in use untouched.
 */
#include "content/scene/BakedAtlas.h"

#include <array>
#include <memory>
#include <vector>

#include "content/data/ContentReader.h"
#include "platform/render/PngFile.h"
#include "platform/widgets/Atlas.h"

namespace tv {

namespace {
// Sprites wait here with their page number because the page images are not read until the whole
// index has parsed.
struct AtlasIndex {
  std::vector<std::string> Pages;
  std::vector<std::pair<int, SpriteData>> Sprites;  // page, sprite
};

// Four whole numbers of a list field.
std::array<int, 4> Four(const nlohmann::json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 4) throw ContentError(path + " must hold four numbers");
  std::array<int, 4> out{};
  for (size_t i = 0; i < 4; ++i)
    out[i] =
        static_cast<int>(ContentReader::NumberAt(v[i], path + "[" + std::to_string(i) + "]", Range::NonNegative()));
  return out;
}

AtlasIndex ReadIndex(const nlohmann::json& j) {
  AtlasIndex index;
  ContentReader r(j, "");
  const nlohmann::json& pages = r.List("Pages");
  for (size_t i = 0; i < pages.size(); ++i)
    index.Pages.push_back(ContentReader::TextAt(pages[i], "Pages[" + std::to_string(i) + "]", false));
  const nlohmann::json& sprites = r.List("Sprites");
  for (size_t i = 0; i < sprites.size(); ++i) {
    const std::string path = "Sprites[" + std::to_string(i) + "]";
    ContentReader s = ContentReader::ObjectAt(sprites[i], path);
    SpriteData d;
    d.Name = s.Text("Name", false);
    // The pages must be read before the sprites, since their count bounds this number: with two
    // pages, 0 and 1 pass and 2 is refused. The loader then indexes its pages without checking
    // again.
    const int page = s.Int("Page", Range::RightOpen(0, static_cast<double>(index.Pages.size())));
    const auto rect = Four(s.Any("Rect"), path + ".Rect");
    const auto border = Four(s.Any("Border"), path + ".Border");
    const auto pad = Four(s.Any("Padding"), path + ".Padding");
    s.Any("Pivot");  // the widget's pivot decides where a sprite sits
    s.Finish();
    d.X = rect[0], d.Y = rect[1], d.Width = rect[2], d.Height = rect[3];
    // The file lists the sides as left, right, top, bottom: a border of [4, 6, 8, 10] gives 8 at
    // the top. Padding uses the same order.
    d.BorderLeft = border[0], d.BorderRight = border[1], d.BorderTop = border[2], d.BorderBottom = border[3];
    d.PadLeft = pad[0], d.PadRight = pad[1], d.PadTop = pad[2], d.PadBottom = pad[3];
    index.Sprites.emplace_back(page, std::move(d));
  }
  r.Finish();
  return index;
}
}  // namespace

bool LoadBakedAtlas(const std::filesystem::path& dir, std::string& error) {
  // Every scene of a run (and every test of a process) draws from the same bake: read it once.
  static std::filesystem::path installed;
  // The folder is remembered only after a successful install, so a failed load is tried again on
  // the next call, and another folder replaces the pages.
  if (!installed.empty() && installed == dir) return true;
  LoadResult<AtlasIndex> index = LoadContentFile<AtlasIndex>(
      dir / "atlas.json",
      [](std::string_view text, const std::string& name) { return ReadContent<AtlasIndex>(text, name, ReadIndex); });
  if (!index.Ok()) {
    error = index.Error;
    return false;
  }
  std::vector<std::shared_ptr<Atlas>> pages;
  for (const std::string& file : index.Value.Pages) {
    auto image = std::make_shared<Image>();
    if (!ReadPng((dir / file).string(), *image)) {
      error = (dir / file).string() + " cannot be read";
      return false;
    }
    pages.push_back(std::make_shared<Atlas>(image));
  }
  for (auto& [page, sprite] : index.Value.Sprites) {
    const Image& img = pages[static_cast<size_t>(page)]->GetImage();
    // A sprite may touch the edge: X 96 with width 32 fits a page 128 wide. Negative values were
    // already refused while parsing.
    if (sprite.X + sprite.Width > img.Width || sprite.Y + sprite.Height > img.Height) {
      error = (dir / "atlas.json").string() + ": sprite \"" + sprite.Name + "\" lies outside its page";
      return false;
    }
    pages[static_cast<size_t>(page)]->Add(std::move(sprite));
  }
  Atlas::InstallBaked(std::move(pages));
  installed = dir;
  return true;
}

}  // namespace tv
