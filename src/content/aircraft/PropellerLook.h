#pragma once
#include "flight/PropellerController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class GameObject;

// A propeller reads as blades while it turns slowly and as a translucent disc once it spins
// too fast for the eye: shows one or the other by the propeller's speed.
class PropellerLook : public Component {
 public:
  static constexpr float DiscFromSpeed = 700;  // degrees per second
  Ref<GameObject> Blades, Disc;
  // Blades and disc for this speed (also called by the gallery, which does not run frames).
  void Show(float degreesPerSecond);

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  Ref<PropellerController> propeller_;
};

}  // namespace tv
