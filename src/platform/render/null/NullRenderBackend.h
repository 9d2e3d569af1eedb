#pragma once
#include "platform/render/RenderBackend.h"

namespace tv {

// Draws nothing: counts what a real backend would draw (draw calls, triangles, uploads under
// the same per-frame budget), so headless runs and tests see the same visibility and budgets.
class NullRenderBackend : public RenderBackend {
 public:
  const char* Name() const override { return "null"; }
  void DrawCamera(const CameraView& view) override;
  void DrawUi(const UiDrawList& list, int width, int height) override;

  // Meshes that have a (pretend) GPU copy of their current version.
  static bool IsResident(const Mesh& mesh);
};

}  // namespace tv
