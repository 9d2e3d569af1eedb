#pragma once
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/Camera.h"
#include "platform/scene/Ref.h"

namespace tv {

class LensFlare;

// Draws the lens flares registered with it for one camera. Refresh() re-collects the active
// flares of the scene: call it after lamps were switched on or off. A registered flare whose
// object is inactive, or that is disabled during play, out of range or behind the camera, is
// skipped.
class FlareBatch : public Component {
 public:
  struct Sprite {
    Vector3 Position;  // world
    Color Tint;        // tint times brightness, alpha kept
    float Size;        // fraction of the view height
    float Distance;    // from the camera
  };

  // The camera it draws for; empty: the camera on the same object.
  Ref<Camera> TargetCamera;

  void Refresh();
  int RegisteredCount() const { return static_cast<int>(flares_.size()); }
  // The sprites for a camera this frame.
  void Collect(const Camera& camera, std::vector<Sprite>& out) const;
  Camera* ResolveCamera() const;
  // How many sprites the last rendered frame drew.
  int LastDrawnCount = 0;

  void OnCreate() override { Refresh(); }

 private:
  std::vector<Ref<LensFlare>> flares_;
};

}  // namespace tv
