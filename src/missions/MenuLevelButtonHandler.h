#pragma once
#include <string>

#include "platform/scene/Component.h"

namespace tv {

// The tap on a level icon: an open level shows its briefing, a locked one says why it is locked.
class MenuLevelButtonHandler : public Component {
 public:
  int LevelID = 0;

  void OnClick();
  // The locked level's explanation: the stars a free flight still needs, or the level before.
  static std::string LockedText(bool IsFreeFlight, bool IsPageLocked, int StarsRequired, int StarsEarned);
};

}  // namespace tv
