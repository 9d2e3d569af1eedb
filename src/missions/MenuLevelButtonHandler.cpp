/*
 * Handles a tap on a level icon by asking the level manager whether the level is locked. An open
 * level becomes the active one and its briefing opens; for a locked one LockedText picks the
 * message that the popup shows. Without a level manager the tap does nothing.
 */
#include "missions/MenuLevelButtonHandler.h"

#include "missions/LevelManager.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/SoundManager.h"

namespace tv {

std::string MenuLevelButtonHandler::LockedText(bool IsFreeFlight, bool IsPageLocked, int required, int earned) {
  // With 12 stars required and 9 earned, 3 are missing, and a free flight on an open page names
  // that number.
  const int missing = required - earned;
  // A free flight on a locked page, or one that no longer lacks stars, is locked by its page.
  if (!IsFreeFlight || IsPageLocked || missing <= 0) return "很抱歉你必须完成在之前的关卡!";
  return "赢得 " + std::to_string(missing) + " 更多星星" + (missing >= 2 ? "s" : "") + " 来解锁本关!";
}

void MenuLevelButtonHandler::OnClick() {
  LevelManager* lm = LevelManager::Instance;
  if (!lm) return;
  SoundManager* sound = SoundManager::Instance;
  if (!lm->IsLevelLocked(LevelID)) {
    // The level is made active before the briefing screen opens, so the choice is already in place
    // by then.
    lm->SetActiveLevelID(LevelID);
    lm->LastBriefLevel = LevelID;
    lm->SetLevelState(LevelManager::PlayerLevelStates::Menu);
    if (MenuScreenManager::Instance)
      MenuScreenManager::Instance->OpenScreen(MenuScreenManager::ScreenNames::Brief, false);
    if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonClick, 1, 1, false);
    return;
  }
  const int earned = GameManager::Instance ? GameManager::Instance->TotalStarsEarned : 0;
  const std::string text = LockedText(lm->IsLevelFreeFlight(LevelID), lm->IsPageLocked(lm->PageOf(LevelID)),
                                      lm->GetStarsRequiredToUnlock(LevelID), earned);
  if (MessagePopupHandler::Instance) MessagePopupHandler::Instance->SetValues("关卡上锁!", text, "点击继续!", false);
  if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonDeny, 1, 1, false);
}

}  // namespace tv
