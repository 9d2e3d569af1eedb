/*
 * Fills one page of the level select screen from values handed in by the caller. SetValues stores
 * them, places the page inside its container, builds the summary with FormatStats and the title
 * and lock texts with TextsFor, then registers the page with the screen manager. That manager
 * numbers pages by order of registration, so they need their first filling in PageID order.
 */
#include "missions/LevelSelectionPageHandler.h"

#include "missions/LevelManager.h"
#include "missions/LevelSelectScreenManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

namespace tv {

std::string LevelSelectionPageHandler::FormatStats(int current, int total, int hours, int minutes, int money,
                                                   int attempts) {
  return ":star::space:" + std::to_string(current) + ":space:/:space:" + std::to_string(total) + "\n" +
         "[FFDD00]:time:[-]:space:" + std::to_string(hours) + ":space:hr " + std::to_string(minutes) + ":space:m\n" +
         "[459F49]$[-]:space::space:" + Format::Thousands(money) + "\n" + "[44DD00]Plays[-] " +
         std::to_string(attempts);
}

namespace {
// The page's title and lock texts, from the catalogue around it.
struct PageTexts {
  std::string Title, Lock, LockSprite;
};

PageTexts TextsFor(int page, const std::string& name, bool locked) {
  const LevelManager* lm = LevelManager::Instance;
  // Without a level manager the count is 0, so no page from 0 upwards is taken for the last one,
  // and four levels per page are assumed.
  const int pages = lm ? lm->GetTotalPages() : 0;
  const int perPage = lm ? lm->LevelsPerPage : 4;
  const bool last = page == pages - 1;
  const std::string lower = Format::ToLower(name);
  PageTexts t;
  // Page numbers start at 0 and level numbers at 1: on page 2 with 4 levels per page, the reward
  // is asked for level 9.
  const int reward = lm ? lm->GetRewardPerStar(page * perPage + 1) : 0;
  t.Title = lower + " - [459F49]$[-]:space:" + (last ? std::string("????") : std::to_string(reward)) + " per :star:";
  // An open page returns with both lock fields empty, so SetValues then clears LockText as well.
  if (!locked) return t;
  if (last) {
    t.Lock = "[c][FFFF11]20[-][/c] new exciting levels coming soon!";
    t.LockSprite = "AirplaneFront";
  } else {
    const std::string boss = lm ? Format::ToLower(lm->GetLevelName(page * perPage - 1)) : std::string();
    // The first page has none before it, and the name list may be shorter than the page count, so
    // both ends are checked before indexing.
    const std::string previous = lm && page - 1 >= 0 && page - 1 < static_cast<int>(lm->PageNames.size())
                                     ? Format::ToLower(lm->PageNames[static_cast<size_t>(page - 1)])
                                     : std::string("unknown");
    t.Lock = "complete [FFFF11]" + boss + "[-] " + previous + " mission to unlock!";
    t.LockSprite = "lock";
  }
  return t;
}
}  // namespace

void LevelSelectionPageHandler::SetValues(int InPageID, const std::string& InPageName, bool InIsPageLocked,
                                          GameObject* InContainer, int InTotalPageStars, int InCurrentPageStars,
                                          int InHours, int InMinutes, int InMoney, int InAttempts) {
  PageID = InPageID;
  PageName = InPageName;
  IsPageLocked = InIsPageLocked;
  Container = InContainer;
  TotalPageStars = InTotalPageStars;
  CurrentPageStars = InCurrentPageStars;
  Hours = InHours;
  Minutes = InMinutes;
  Money = InMoney;
  Attempts = InAttempts;
  if (Widget* w = SelfWidget.Get(); w && InContainer) {
    // Edges are measured in container widths: page 2 runs from 2 to 3, which lines the pages up
    // side by side.
    const float page = static_cast<float>(InPageID);
    w->SetAnchor({.target = InContainer,
                  .left = {.rel = page, .abs = 0},
                  .bottom = {.rel = 0, .abs = 0},
                  .right = {.rel = page + 1, .abs = 0},
                  .top = {.rel = 1, .abs = 0}});
  }
  StatsText = FormatStats(InCurrentPageStars, InTotalPageStars, InHours, InMinutes, InMoney, InAttempts);
  const PageTexts texts = TextsFor(InPageID, InPageName, InIsPageLocked);
  TitleText = texts.Title;
  LockText = texts.Lock;
  if (Label* l = StatsLabel.Get()) l->SetText(StatsText);
  if (Label* l = PageTitle.Get()) l->SetText(TitleText);
  if (GameObject* lock = Lockscreen.Get()) lock->SetActive(InIsPageLocked);
  if (InIsPageLocked) {
    if (Label* l = LockscreenLabel.Get()) l->SetText(LockText);
    if (Sprite* s = LockscreenSprite.Get()) s->SetSpriteName(texts.LockSprite);
  }
  if (LevelSelectScreenManager::Instance) LevelSelectScreenManager::Instance->RegisterPage(&GetTransform());
}

// Hands out the page's own list, not a copy, so the reference is good only as long as this
// component lives.
const std::vector<Ref<GameObject>>& LevelSelectionPageHandler::GetIcons(int LevelsPerPage) const {
  if (static_cast<int>(LevelIconList.size()) != LevelsPerPage)
    Log::Warning("Level icon list count is incorrect! (" + std::to_string(LevelIconList.size()) + "/" +
                 std::to_string(LevelsPerPage) + ")");
  return LevelIconList;
}

}  // namespace tv
