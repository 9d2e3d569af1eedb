#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Image.h"

namespace tv {

// One named rectangle of an atlas, in pixels (row 0 at the top), with the borders that stay
// unscaled when the sprite is drawn sliced.
struct SpriteData {
  std::string Name;
  int X = 0, Y = 0, Width = 0, Height = 0;
  int BorderLeft = 0, BorderRight = 0, BorderTop = 0, BorderBottom = 0;
  // Transparent edges the bake trimmed off: the sprite is drawn as if they were still there.
  int PadLeft = 0, PadRight = 0, PadTop = 0, PadBottom = 0;
  bool HasBorder() const { return BorderLeft | BorderRight | BorderTop | BorderBottom; }
  bool HasPadding() const { return PadLeft | PadRight | PadTop | PadBottom; }
};

// An image holding many sprites, looked up by name.
class Atlas {
 public:
  Atlas() : image_(std::make_shared<Image>()) {}
  explicit Atlas(std::shared_ptr<Image> image) : image_(std::move(image)) {}

  const Image& GetImage() const { return *image_; }
  Image& GetImage() { return *image_; }
  const std::shared_ptr<Image>& ImagePtr() const { return image_; }

  void Add(SpriteData sprite) { sprites_[sprite.Name] = std::move(sprite); }
  const SpriteData* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // Names in byte order ("a10" before "a2").
  std::vector<std::string> Names() const;
  std::vector<std::string> NamesWithPrefix(std::string_view prefix) const;
  size_t Count() const { return sprites_.size(); }

  // The procedural atlas used until baked atlases exist: "white", "button" (rounded, sliced),
  // "panel" (sliced), "circle", "star", "clock", "arrow", "lock", "check", "cross", "space"
  // (transparent) and "spinner_0" ... "spinner_7". Built once.
  static const std::shared_ptr<Atlas>& Default();
  static std::shared_ptr<Atlas> BuildDefault();
  // Puts baked pages in place of the procedural atlas: the first becomes the default atlas
  // (everything holding it sees the change), the rest are found by sprite name.
  static void InstallBaked(std::vector<std::shared_ptr<Atlas>> pages);
  // The atlas holding a sprite name: the default one, or the baked page that has it.
  static const std::shared_ptr<Atlas>& ForSprite(std::string_view name);

 private:
  std::shared_ptr<Image> image_;
  std::map<std::string, SpriteData, std::less<>> sprites_;
};

}  // namespace tv
