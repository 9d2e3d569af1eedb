#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// The cockpit's two-position wiper dial: off, or wiping at an interval.
class SetWindscreenWipers : public Component {
 public:
  static inline SetWindscreenWipers* Instance = nullptr;

  Ref<GameObject> WiperDial;  // optional: turned a quarter per mode
  int CurMode = 0;            // 0 off, 1 interval

  void ToggleWindscreenWipers();
  void UpdateKnobPos(int ForceSetMode);
  void UpdateWiperSpeed();

  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void OnDeactivate() override;
};

}  // namespace tv
