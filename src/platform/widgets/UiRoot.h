#pragma once
#include <array>

#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"

namespace tv {

// The top of a UI tree. Its local space is the virtual screen: UI units with the origin at the
// window centre and y up; ManualHeight units always span the window height, so the width in
// units follows the aspect ratio.
class UiRoot : public Component {
 public:
  int ManualHeight = 720;

  // Set by the UI system from the window before every layout.
  void SetWindowSize(int width, int height);
  int WindowWidth() const { return windowW_; }
  int WindowHeight() const { return windowH_; }

  float PixelsPerUnit() const;
  float VirtualWidth() const { return windowW_ / PixelsPerUnit(); }
  float VirtualHeight() const { return static_cast<float>(ManualHeight > 0 ? ManualHeight : windowH_); }

  // The virtual screen rectangle in the root's local space: bottom-left, top-left, top-right,
  // bottom-right.
  std::array<Vector3, 4> LocalCorners() const;
  std::array<Vector3, 4> WorldCorners() const;

  // Window pixels (top-left origin) <-> world points on the root's plane.
  Vector3 ScreenToWorld(Vector2 pixels) const;
  Vector2 WorldToScreen(const Vector3& world) const;
  Vector2 LocalToScreen(float x, float y) const {
    float s = PixelsPerUnit();
    return {windowW_ * 0.5f + x * s, windowH_ * 0.5f - y * s};
  }

  // The root above (or on) the transform, or null.
  static UiRoot* Of(const Transform& t);

 private:
  int windowW_ = 1280, windowH_ = 720;
};

}  // namespace tv
