#include "missions/LevelSelectIconDataHandler.h"

namespace tv {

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
}

}  // namespace tv
