#pragma once
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Sprite;
class Widget;

// One page of the level select screen: its title, summary and lock; the icons are authored in the
// page template and filled by the catalogue.
class LevelSelectionPageHandler : public Component {
 public:
  std::vector<Ref<GameObject>> LevelIconList;  // expected to hold LevelsPerPage icons
  Ref<Widget> SelfWidget;
  Ref<GameObject> Lockscreen;
  Ref<Label> LockscreenLabel;
  Ref<Sprite> LockscreenSprite;
  Ref<Label> PageTitle, StatsLabel;

  // The page's texts (also kept without labels).
  std::string StatsText, TitleText, LockText;

  // What the last SetValues gave.
  int PageID = 0;
  std::string PageName;
  bool IsPageLocked = true;
  Ref<GameObject> Container;
  int TotalPageStars = 0, CurrentPageStars = 0, Hours = 0, Minutes = 0, Money = 0, Attempts = 0;

  void SetValues(int InPageID, const std::string& InPageName, bool InIsPageLocked, GameObject* InContainer,
                 int InTotalPageStars, int InCurrentPageStars, int InHours, int InMinutes, int InMoney, int InAttempts);
  // The summary: ":star::space:3:space:/:space:9\n..." (stars, hours and minutes, money, plays).
  static std::string FormatStats(int CurrentPageStars, int TotalPageStars, int Hours, int Minutes, int Money,
                                 int Attempts);
  // The page's icons; a list that does not hold one icon per level is logged (the page still
  // fills the icons it has).
  const std::vector<Ref<GameObject>>& GetIcons(int LevelsPerPage) const;
};

}  // namespace tv
