/*
 * Stores what PlaneManager worked out for one aircraft, paints it on the icon's widgets and passes
 * taps back to PlaneManager. SetValues has to run first: OnClick sends the id it stored, and
 * SetSelectedState falls back to the border colour it stored.
 */
#include "roster/PlaneSelectIconDataHandler.h"

#include "persistence/SaveDataManager.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/SoundManager.h"

namespace tv {

void PlaneSelectIconDataHandler::SetValues(int ID, Color BorderColor, const std::string& Sprite,
                                           const std::string& Name, bool Discounted, GameObject* Model, bool Usable,
                                           int Percentage) {
  PlaneID = ID;
  StoredBorderColor = BorderColor;
  SpriteName = Sprite;
  PlaneName = Name;
  IsDiscounted = Discounted;
  IsUsable = Usable;
  DiscountPercentage = Percentage;
  LinkedPlaneSelectObject = Model;
  if (Border) Border->SetColor(BorderColor);
  if (PlaneImage) PlaneImage->SetSpriteName(Sprite);
  if (PlaneTitle) PlaneTitle->SetText(Name);
  // A discount flag with 0 percent shows no badge; with 25 the label reads "-25%".
  const bool badge = Discounted && Percentage > 0;
  if (DiscountOverlay) DiscountOverlay->SetActive(badge);
  if (DiscountLabel && badge) DiscountLabel->SetText("-" + std::to_string(Percentage) + "%");
  GetGameObject().SetActive(Usable);
}

void PlaneSelectIconDataHandler::OnClick() {
  const SaveDataManager* sdm = SaveDataManager::Instance;
  SoundManager* sound = SoundManager::Instance;
  // Training on aircraft 0 unlocks browsing for every icon. A missing or empty save counts as
  // untrained, so the tap is refused with a sound and a message.
  if (sdm && !sdm->PlaneInfo.empty() && sdm->PlaneInfo[0].HasCompletedTraining) {
    if (sound) sound->PlaySound(SoundManager::SoundList::Click, 1, 1, false);
    if (PlaneManager::Instance) PlaneManager::Instance->SelectPlane(PlaneID, true);
    return;
  }
  if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonDeny, 1, 1, false);
  if (MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues("需要训练!", "你必须完成基本的 塞斯纳飞机 训练才能浏览其他飞机!",
                                             "点击继续!", true);
}

void PlaneSelectIconDataHandler::SetSelectedState(bool Selected) {
  IsSelected = Selected;
  // Deselecting restores the stored colour instead of white, so a discounted aircraft gets its
  // discount border back.
  if (Border) Border->SetColor(Selected ? SelectedBorderColor : StoredBorderColor);
}

}  // namespace tv
