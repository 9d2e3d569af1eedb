/*
 * Converts between window pixels, virtual UI units and world points, all through the one scale
 * from PixelsPerUnit.
 */
#include "platform/widgets/UiRoot.h"

namespace tv {

void UiRoot::SetWindowSize(int width, int height) {
  // At least one pixel, so that the scale is not zero when other methods divide by it.
  windowW_ = width > 0 ? width : 1;
  windowH_ = height > 0 ? height : 1;
}

float UiRoot::PixelsPerUnit() const {
  // A window 1080 high with ManualHeight 720 gives 1.5; without a ManualHeight, one unit is one
  // pixel.
  return ManualHeight > 0 ? static_cast<float>(windowH_) / static_cast<float>(ManualHeight) : 1.0f;
}

std::array<Vector3, 4> UiRoot::LocalCorners() const {
  float hw = VirtualWidth() * 0.5f, hh = VirtualHeight() * 0.5f;
  return {Vector3(-hw, -hh, 0), Vector3(-hw, hh, 0), Vector3(hw, hh, 0), Vector3(hw, -hh, 0)};
}

std::array<Vector3, 4> UiRoot::WorldCorners() const {
  auto c = LocalCorners();
  for (auto& p : c) p = GetTransform().TransformPoint(p);
  return c;
}

Vector3 UiRoot::ScreenToWorld(Vector2 px) const {
  float s = PixelsPerUnit();
  // In a 1920 by 1080 window at scale 1.5, pixel (0, 0) becomes local (-640, 360).
  Vector3 local((px.x - windowW_ * 0.5f) / s, (windowH_ * 0.5f - px.y) / s, 0);
  return GetTransform().TransformPoint(local);
}

Vector2 UiRoot::WorldToScreen(const Vector3& world) const {
  Vector3 l = GetTransform().InverseTransformPoint(world);
  return LocalToScreen(l.x, l.y);
}

UiRoot* UiRoot::Of(const Transform& t) { return t.GetGameObject().GetComponentInParent<UiRoot>(); }

}  // namespace tv
