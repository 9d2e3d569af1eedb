#include "missions/CollectableHandler.h"

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "ui/MessageLogManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/SoundManager.h"
#include "views/MinimapManager.h"

namespace tv {

void CollectableHandler::Collect() {
  FlightManager* fm = FlightManager::Instance;
  if (Type == CollectableType::Ring) {
    // The ring hunt of the free flights is not in this build: the ring only goes.
    GetGameObject().SetActive(false);
    return;
  }
  TV_ERR_FAIL_COND_MSG(!fm, "CollectableHandler on \"" + GetGameObject().Name() + "\": no FlightManager");
  if (fm->BonusStarCollected) return;
  if (SoundManager* sound = SoundManager::Instance)
    sound->PlaySound(SoundManager::SoundList::StarCollected, 1, 1, false);
  fm->BonusStarCollected = true;
  GetGameObject().SetActive(false);
  LevelManager* lm = LevelManager::Instance;
  if (lm && lm->ActiveLevelID == 0 && MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues(
        "星星奖励",
        "[c][FF8800]每一关都有星星奖励.[-][/c]\n收集它们，您将在飞行结束时获得一颗额外"
        "的星星! (让您获得最多 3 颗星!)",
        "点击继续!", true);
  MessageLogManager::Post("星星已收集!", MessageLogManager::MessageType::Success, false);
  if (MinimapManager* map = MinimapManager::Instance)
    map->SetMarkerState(MinimapManager::MarkerType::Collectable, MinimapManager::MarkerStates::Disabled, 0, false);
}

}  // namespace tv
