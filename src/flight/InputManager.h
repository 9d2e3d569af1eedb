#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace tv {

// A value code adds to one named axis (the on-screen joystick keeps two of these).
struct InputData {
  std::string InputName;
  float Value = 0;
  InputData(std::string InInputName, float InValue) : InputName(std::move(InInputName)), Value(InValue) {}
};

// The named axes the flight reads: the platform's keyboard and gamepad axes plus what the
// on-screen joystick sets, clamped together.
class InputManager : public Component {
 public:
  static inline InputManager* Instance = nullptr;
  std::vector<InputData> InputExtra;

  float GetAxis(std::string_view AxisName) const;
  float GetAxisRaw(std::string_view AxisName) const;
  float GetExtraAxisVal(std::string_view AxisName) const;
  void SetAxis(std::string_view AxisName, float Value);

  // The axis as the flight reads it: through the live manager if there is one, else the
  // platform's own axis.
  static float Axis(std::string_view AxisName);

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace tv
