#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Button;

// Clear all data through the host's service, after a confirmation window.
class NClearPackageData : public Component {
 public:
  std::string TestValue = "-1";
  bool FirstEnable = true;
  Ref<GameObject> pop;
  Ref<Button> yes;
  Ref<Button> no;

  void OnFirstFrame() override;
  void ConfirmClear();
};

}  // namespace tv
