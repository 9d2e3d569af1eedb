/*
 * Looks up two layers by name, gives both the same draw distance and replaces the camera's whole
 * per-layer table with the result.
 */
#include "world/SetCullRanges.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Layers.h"

namespace tv {

void SetCullRanges::SetCullRange(float CullRangeAmount) {
  Camera* cam = SelfCamera.Get();
  if (!cam) {
    Log::Error("No camera set for SetCullRanges.cs!");
    return;
  }
  std::array<float, Layers::Count> distances{};
  for (const char* name : {"Default", "Buildings"}) {
    const int layer = Layers::NameToLayer(name);
    if (layer < 0) {
      Log::Warning(std::string("SetCullRanges: no layer is named \"") + name + "\"; it keeps the far clip");
      continue;
    }
    distances[static_cast<size_t>(layer)] = CullRangeAmount;
  }
  // Distances set earlier on this camera are lost, including those for other layers, which return
  // to zero.
  cam->LayerCullDistances = distances;
}

}  // namespace tv
