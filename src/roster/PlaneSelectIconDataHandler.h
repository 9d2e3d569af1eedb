#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class GameObject;
class Label;
class Sprite;

// One aircraft icon in the plane select row. Icons of aircraft the mission does not allow are
// switched off, so the row only shows what can be flown.
class PlaneSelectIconDataHandler : public Component {
 public:
  static inline const Color SelectedBorderColor{0.352f, 1, 0.47f, 1};

  int PlaneID = -1;
  Ref<Sprite> Border;
  Ref<Sprite> PlaneImage;
  Ref<Label> PlaneTitle;
  Ref<GameObject> DiscountOverlay;
  Ref<Label> DiscountLabel;
  Ref<GameObject> LinkedPlaneSelectObject;
  Color StoredBorderColor = Color::White();
  // What the roster last handed over (the screen's widgets may be missing in a bare scene).
  std::string SpriteName, PlaneName;
  bool IsDiscounted = false, IsUsable = true, IsSelected = false;
  int DiscountPercentage = 0;

  void SetValues(int ID, Color BorderColor, const std::string& Sprite, const std::string& Name, bool Discounted,
                 GameObject* Model, bool Usable, int Percentage);
  void SetSelectedState(bool Selected);
  // A tap: selects the aircraft once the starter's training is done; before, says why not.
  void OnClick();
};

}  // namespace tv
