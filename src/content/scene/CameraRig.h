#pragma once

namespace tv {

class Camera;
class Scene;

// The flight's cameras: the chase camera on its kinematic body with its companions, and the
// aircraft's own camera riding with it (drawn over the world, with the broken-camera look).
void BuildCameraRig(Scene& scene, Camera& chase, Camera& planes);

}  // namespace tv
