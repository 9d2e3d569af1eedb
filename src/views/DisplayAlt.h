#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// "GROUNDED", or the public altitude in feet.
class DisplayAlt : public Component {
 public:
  Ref<Label> SelfLabel;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
