#pragma once
#include <string>

#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Sprite;
class Tweener;
class Widget;

// One level icon of the level select screen. Until the screen itself is built it keeps what the
// catalogue hands it.
class LevelSelectIconDataHandler : public Component {
 public:
  Ref<Tweener> NewLevelTween;
  Ref<Label> LevelTitle;
  Ref<Sprite> LevelIcon, LevelBorder;
  Ref<Label> LevelReward;
  Ref<Widget> LevelNew;
  Ref<GameObject> LockOverlay;
  Ref<Label> ReqStarCount;
  Ref<Sprite> Star1, Star2, Star3;

  // What the last SetValues gave.
  std::string SpriteName, LevelName;
  int TotalStarsEarned = 0, StarsReqFreeFlight = 0, BaseCoinReward = 0;
  bool IsLocked = true, IsFreeFlight = false, IsBossLevel = false, IsNewLevel = true;
  float TotalFlightTime = 0;

  void SetValues(const std::string& InSpriteName, const std::string& InName, int InTotalStarsEarned,
                 int InStarsReqFreeFlight, int InBaseCoinReward, bool InIsLocked, bool InIsFreeFlight,
                 float InTotalFlightTime, bool InIsBossLevel, bool InIsNewLevel);
};

}  // namespace tv
