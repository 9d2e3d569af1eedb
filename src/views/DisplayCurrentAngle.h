#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// The pitch (X) and roll (Z) read-outs, whole degrees: "-12°".
class DisplayCurrentXAngle : public Component {
 public:
  Ref<Label> SelfLabel;
  static std::string AngleText(float degrees);
  void OnCreate() override;
  void OnFrame() override;
};

class DisplayCurrentZAngle : public Component {
 public:
  Ref<Label> SelfLabel;
  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
