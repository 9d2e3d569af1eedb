#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Sprite;
class TweenAlpha;
class TweenScale;

// The stars of the result screen: earned ones white, the rest a red mark, each popping in.
class StarAnimationHandler : public Component {
 public:
  struct StarDataContainer {
    Ref<tv::Sprite> Sprite;
    Ref<TweenAlpha> AlphaTween;
    Ref<TweenScale> ScaleTween;
  };
  static inline StarAnimationHandler* Instance = nullptr;
  std::vector<StarDataContainer> StarIcons;
  std::string StarSpriteName = "Christmas Star-62";
  std::string NoStarSpriteName = "Delete-104";

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  // Shows the active level's best stars.
  void UpdateStarAnimation();
  void UpdateStarAnimation(int stars);
};

}  // namespace tv
