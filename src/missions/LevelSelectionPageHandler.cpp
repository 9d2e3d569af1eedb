#include "missions/LevelSelectionPageHandler.h"

#include "platform/core/Log.h"

namespace tv {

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
}

const std::vector<Ref<GameObject>>& LevelSelectionPageHandler::GetIcons(int LevelsPerPage) const {
  if (static_cast<int>(LevelIconList.size()) != LevelsPerPage)
    Log::Warning("Level icon list count is incorrect! (" + std::to_string(LevelIconList.size()) + "/" +
                 std::to_string(LevelsPerPage) + ")");
  return LevelIconList;
}

}  // namespace tv
