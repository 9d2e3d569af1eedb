/*
 * Turns the values of one level into what its select icon shows. SetValues stores its arguments,
 * then works out the badge, title, picture, frame and texts from them, and passes the star count
 * to ShowStars for ordinary levels. Widgets that are not set are skipped, while the text fields
 * are still filled.
 */
#include "missions/LevelSelectIconDataHandler.h"

#include <cmath>
#include <cstdio>

#include "missions/LevelManager.h"
#include "platform/core/Format.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Tweener.h"

namespace tv {

namespace {
// Pads to at least two digits: 5 gives "05", while 125 keeps its three. The buffer has room for
// the longest 64-bit value with its sign.
std::string TwoDigits(long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

void SetText(const Ref<Label>& label, const std::string& text) {
  if (Label* l = label.Get()) l->SetText(text);
}
}  // namespace

std::string LevelSelectIconDataHandler::FlightTimeText(float t) {
  const long long minutes = static_cast<long long>(std::floor(t / 60.0f));
  const long long seconds = static_cast<long long>(std::nearbyint(t)) % 60;
  return "总计飞行时间: [FF8800]" + TwoDigits(minutes) + " : " + TwoDigits(seconds) + "[-]";
}

// Compares the count with each index, so 2 gives two earned stars and one missing; a negative
// count leaves all three missing.
void LevelSelectIconDataHandler::ShowStars(int earned) {
  const Ref<Sprite>* stars[] = {&Star1, &Star2, &Star3};
  for (int i = 0; i < 3; ++i)
    if (Sprite* s = stars[i]->Get()) s->SetColor(earned > i ? StarEarnedColor : StarMissingColor);
}

void LevelSelectIconDataHandler::SetValues(const std::string& InSpriteName, const std::string& InName,
                                           int InTotalStarsEarned, int InStarsReqFreeFlight, int InBaseCoinReward,
                                           bool InIsLocked, bool InIsFreeFlight, float InTotalFlightTime,
                                           bool InIsBossLevel, bool InIsNewLevel) {
  SpriteName = InSpriteName;
  LevelName = InName;
  TotalStarsEarned = InTotalStarsEarned;
  StarsReqFreeFlight = InStarsReqFreeFlight;
  BaseCoinReward = InBaseCoinReward;
  IsLocked = InIsLocked;
  IsFreeFlight = InIsFreeFlight;
  TotalFlightTime = InTotalFlightTime;
  IsBossLevel = InIsBossLevel;
  IsNewLevel = InIsNewLevel;

  // Only an open, ordinary level wears the badge; a locked, free flight or boss level hides it,
  // although IsNewLevel still keeps the value passed in.
  const bool badge = InIsNewLevel && !InIsLocked && !InIsFreeFlight && !InIsBossLevel;
  if (Widget* w = LevelNew.Get()) w->GetGameObject().SetActive(badge);
  if (Tweener* t = NewLevelTween.Get()) {
    if (badge)
      t->PlayForward();
    else
      t->SetEnabled(false);
  }
  const LevelManager* lm = LevelManager::Instance;
  if (Label* title = LevelTitle.Get(); title && lm && lm->DebugLevelSelectShowStats && title->TopAnchor.IsSet())
    title->TopAnchor.Relative = 0.8f;
  TitleText = Format::ToLower(InName);
  SetText(LevelTitle, TitleText);
  if (Sprite* s = LevelIcon.Get()) s->SetSpriteName(InSpriteName);
  if (Sprite* s = LevelBorder.Get()) s->SetColor(InIsBossLevel ? BossBorderColor : Color::White());
  // Both texts are emptied first because the branches fill just one of them; an icon filled again
  // would otherwise keep the other text from its last use.
  RewardText.clear();
  ReqStarText.clear();
  if (InIsFreeFlight) {
    if (InIsLocked)
      ReqStarText = std::to_string(InStarsReqFreeFlight) + " 星星:";
    else
      RewardText = FlightTimeText(InTotalFlightTime);
  } else {
    RewardText = InBaseCoinReward == 0 ? "???" : "+::::[459F49]$[-]::" + std::to_string(InBaseCoinReward);
    ShowStars(InTotalStarsEarned);
  }
  SetText(ReqStarCount, ReqStarText);
  SetText(LevelReward, RewardText);
  if (GameObject* lock = LockOverlay.Get()) lock->SetActive(InIsLocked);
}

}  // namespace tv
