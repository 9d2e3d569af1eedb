#pragma once
#include "host/ADManager.h"
#include "platform/scene/Component.h"

namespace tv {

// Asks for an advert when its object starts, each time it becomes active, or when its button is
// clicked. Only makers ask for MessagePopAD.
class ADMaker : public Component {
 public:
  enum class ADShowPoint { OnStart = 0, OnEnable = 1, OnClick = 2 };
  ADShowPoint ShowTime = ADShowPoint::OnEnable;
  ADManager::ADName AD = ADManager::ADName::None;

  void OnCreate() override;
  void OnActivate() override;
  void OnFirstFrame() override;
};

}  // namespace tv
