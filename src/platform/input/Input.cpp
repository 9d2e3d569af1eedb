/*
 * Static front for input queries, forwarding each one to the InputSystem of the current Engine.
 * The system is looked up again on every call, and when there is no engine or no such system the
 * caller gets a neutral answer instead of a crash.
 */
#include "platform/input/Input.h"

#include "platform/input/InputSystem.h"

namespace tv {

namespace {
// The accessors return references, so the empty fallback must outlive the call; one static list
// serves every caller.
const std::vector<Touch>& NoTouches() {
  static const std::vector<Touch> none;
  return none;
}
const std::vector<PointerSample>& NoSamples() {
  static const std::vector<PointerSample> none;
  return none;
}
}  // namespace

InputSystem* Input::System() {
  // Not cached, so a replaced or destroyed engine leaves no stale pointer here.
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetSystem<InputSystem>() : nullptr;
}

bool Input::GetKey(KeyCode key) {
  auto* s = System();
  return s && s->GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
  auto* s = System();
  return s && s->GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
  auto* s = System();
  return s && s->GetKeyUp(key);
}
bool Input::BackPressed() {
  auto* s = System();
  return s && s->BackPressed();
}
float Input::GetAxis(std::string_view name) {
  auto* s = System();
  return s ? s->GetAxis(name) : 0.0f;
}
float Input::GetAxisRaw(std::string_view name) {
  auto* s = System();
  return s ? s->GetAxisRaw(name) : 0.0f;
}
int Input::TouchCount() { return static_cast<int>(Touches().size()); }
const Touch& Input::GetTouch(int index) {
  // Out of range reads a cancelled dummy rather than running off the list.
  static const Touch none = [] {
    Touch t;
    t.Id = -1;
    t.Phase = Touch::TouchPhase::Canceled;
    return t;
  }();
  const auto& list = Touches();
  // The size is cast to int so that a negative index is compared as signed and rejected.
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : none;
}
const std::vector<Touch>& Input::Touches() {
  auto* s = System();
  return s ? s->Touches() : NoTouches();
}
const std::vector<PointerSample>& Input::PointerSamples() {
  auto* s = System();
  return s ? s->PointerSamples() : NoSamples();
}
Vector3 Input::Acceleration() {
  auto* s = System();
  // Falls back to a unit vector along -z rather than zero, so code that normalises the reading
  // still has a direction.
  return s ? s->Acceleration() : Vector3(0, 0, -1);
}
Vector2 Input::MousePosition() {
  auto* s = System();
  return s ? s->MousePosition() : Vector2::Zero();
}
bool Input::GetMouseButton(int button) {
  auto* s = System();
  return s && s->GetMouseButton(button);
}
float Input::MouseScrollDelta() {
  auto* s = System();
  return s ? s->MouseScrollDelta() : 0.0f;
}

}  // namespace tv
