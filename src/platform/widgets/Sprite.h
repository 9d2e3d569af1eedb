#pragma once
#include <memory>
#include <string>

#include "platform/widgets/Atlas.h"
#include "platform/widgets/Widget.h"

namespace tv {

// A sprite of an atlas by name, drawn simple (stretched), sliced (borders kept, centre
// stretched) or filled (a fraction of it, for bars and gauges).
class Sprite : public Widget {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class Flip { Nothing, Horizontally, Vertically, Both };
  enum class FillDirection { Horizontal, Vertical };

  // Null means the default atlas.
  const std::shared_ptr<Atlas>& GetAtlas() const;
  void SetAtlas(std::shared_ptr<Atlas> atlas);
  const std::string& SpriteName() const { return spriteName_; }
  // Does nothing when the name is already set, so per-frame callers cost nothing. A name the
  // atlas lacks draws nothing and is logged once.
  void SetSpriteName(const std::string& name);
  const SpriteData* GetSpriteData() const;

  Type GetType() const { return type_; }
  void SetType(Type t);
  Flip GetFlip() const { return flip_; }
  void SetFlip(Flip f);
  FillDirection GetFillDirection() const { return fillDirection_; }
  void SetFillDirection(FillDirection d);
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1
  bool InvertFill() const { return invertFill_; }
  void SetInvertFill(bool invert);

  // The sprite's own pixel size (one unit per pixel).
  void MakePixelPerfect();

 protected:
  void OnFill(WidgetGeometry& g) override;

 private:
  std::shared_ptr<Atlas> atlas_;
  std::string spriteName_;
  std::string warnedName_;
  Type type_ = Type::Simple;
  Flip flip_ = Flip::Nothing;
  FillDirection fillDirection_ = FillDirection::Horizontal;
  float fillAmount_ = 1;
  bool invertFill_ = false;
};

}  // namespace tv
