#pragma once
#include "platform/scene/GameObject.h"

namespace tv {

class Camera;
class TouchArea;
class UiRoot;

// A small 3D view on the display (the water bombers' lever): its own scene on the cockpit layer,
// drawn by its own camera into the screen rectangle of a touch box.

// Keeps every camera but the cockpit's own from drawing the cockpit layer, once the scene is
// whole (so cameras built after it are covered too).
class CockpitLayerGuard : public Component {
 public:
  // "UI": no world camera draws it.
  static constexpr int Layer = 5;
  Ref<Camera> View;

 protected:
  void OnFirstFrame() override;
};

// Places its camera's viewport over the touch box, and shows the camera only while the box is
// shown.
class CockpitViewport : public Component {
 public:
  Ref<Camera> View;
  Ref<TouchArea> Box;

 protected:
  void OnActivate() override { Show(true); }
  void OnDeactivate() override { Show(false); }
  void OnLateFrame() override;

 private:
  void Show(bool on);
  Ref<UiRoot> root_;
};

}  // namespace tv
