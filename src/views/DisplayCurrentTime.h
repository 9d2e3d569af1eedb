#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// The mission's time of day, "9:30".
class DisplayCurrentTime : public Component {
 public:
  Ref<Label> SelfLabel;

  static std::string ClockText(float hours);
  void OnCreate() override;
  void OnLateFrame() override;
};

}  // namespace tv
