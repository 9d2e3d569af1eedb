#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Sprite;
class Tweener;
class Widget;

// One level icon of the level select screen: picture, title, reward or flight time, stars, the
// "new" badge and the lock.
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

  // Colours of the frame and of the stars.
  static inline const Color BossBorderColor{1, 0.784f, 0.211f, 1};
  static inline const Color StarEarnedColor = Color::White();
  static inline const Color StarMissingColor = Color::Black();

  // What the last SetValues gave, and the texts it showed (also without labels).
  std::string TitleText, RewardText, ReqStarText;
  std::string SpriteName, LevelName;
  int TotalStarsEarned = 0, StarsReqFreeFlight = 0, BaseCoinReward = 0;
  bool IsLocked = true, IsFreeFlight = false, IsBossLevel = false, IsNewLevel = true;
  float TotalFlightTime = 0;

  void SetValues(const std::string& InSpriteName, const std::string& InName, int InTotalStarsEarned,
                 int InStarsReqFreeFlight, int InBaseCoinReward, bool InIsLocked, bool InIsFreeFlight,
                 float InTotalFlightTime, bool InIsBossLevel, bool InIsNewLevel);
  // "总计飞行时间: [FF8800]MM : SS[-]" (minutes floored, seconds rounded).
  static std::string FlightTimeText(float TotalFlightTime);

 private:
  void ShowStars(int earned);
};

}  // namespace tv
