#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// Reserves the banner area while the host shows a banner. No game logic calls it: the host does
// ("ShowBanner", "HideBanner" on this object).
class VirtualBannerManager : public Component {
 public:
  static inline VirtualBannerManager* Instance = nullptr;
  Ref<GameObject> VirtualBanner;

  void OnCreate() override;
  void OnDestroy() override;
  void ShowBanner();
  void HideBanner();
};

}  // namespace tv
