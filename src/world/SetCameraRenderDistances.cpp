/*
 * Builds a full table of draw distances from the configured entries when the component is created
 * and hands it to the camera on the same object in one assignment. Without a camera it logs an
 * error and changes nothing.
 */
#include "world/SetCameraRenderDistances.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace tv {

void SetCameraRenderDistances::OnCreate() {
  SelfCamera = GetComponent<Camera>();
  if (!SelfCamera) {
    Log::Error("Camera is null!");
    return;
  }
  // Starts at zero throughout, so a single entry {8, 600} limits layer 8 to 600 and leaves the
  // others at the far clip.
  std::array<float, Layers::Count> distances{};
  for (const LayerMaskRenderDistanceOverride& entry : LayerMaskData) {
    if (entry.LayerID < 0 || entry.LayerID >= Layers::Count) {
      Log::Warning("SetCameraRenderDistances on " + GetGameObject().Name() + ": layer " +
                   std::to_string(entry.LayerID) + " is not a render layer (0 to 31); the entry is skipped");
      continue;
    }
    // Later entries for the same layer win.
    distances[static_cast<size_t>(entry.LayerID)] = entry.ViewDistance;
  }
  SelfCamera->LayerCullDistances = distances;
}

}  // namespace tv
