/*
 * Adds the value that code has set for a named axis to the platform's own reading and keeps the
 * sum between -1 and 1. A value given to SetAxis stays until it is set again, and both getters
 * fetch it by name and pass it through Sum. Axis also works while no manager is alive.
 */
#include "flight/InputManager.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/input/Input.h"

namespace tv {

namespace {
float Sum(float platform, float extra) {
  float v = platform + extra;
  // 0.7 + 0.6 reads as 1, and a NaN or infinite sum reads as 0.
  return std::isfinite(v) ? Mathf::Clamp(v, -1, 1) : 0.0f;
}
}  // namespace

float InputManager::GetAxis(std::string_view name) const { return Sum(Input::GetAxis(name), GetExtraAxisVal(name)); }

float InputManager::GetAxisRaw(std::string_view name) const {
  return Sum(Input::GetAxisRaw(name), GetExtraAxisVal(name));
}

float InputManager::GetExtraAxisVal(std::string_view name) const {
  for (const InputData& d : InputExtra)
    if (d.InputName == name) return d.Value;
  return 0;
}

void InputManager::SetAxis(std::string_view name, float value) {
  for (InputData& d : InputExtra) {
    if (d.InputName == name) {
      d.Value = value;
      return;
    }
  }
  InputExtra.emplace_back(std::string(name), value);
}

float InputManager::Axis(std::string_view name) {
  if (Instance) return Instance->GetAxis(name);
  return Mathf::Clamp(Input::GetAxis(name), -1, 1);
}

}  // namespace tv
