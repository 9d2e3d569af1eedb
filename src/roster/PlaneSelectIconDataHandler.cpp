#include "roster/PlaneSelectIconDataHandler.h"

#include "platform/scene/GameObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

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
  const bool badge = Discounted && Percentage > 0;
  if (DiscountOverlay) DiscountOverlay->SetActive(badge);
  if (DiscountLabel && badge) DiscountLabel->SetText("-" + std::to_string(Percentage) + "%");
  GetGameObject().SetActive(Usable);
}

void PlaneSelectIconDataHandler::SetSelectedState(bool Selected) {
  IsSelected = Selected;
  if (Border) Border->SetColor(Selected ? SelectedBorderColor : StoredBorderColor);
}

}  // namespace tv
