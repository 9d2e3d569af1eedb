#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/gl/GlContext.h"

namespace tv {

class Texture;
class Texture2D;

// OpenGL 3.3 core backend. Every frame is drawn into the backend's own framebuffer (multisampled
// by the quality preset), resolved, then copied to the window when there is one; the resolved
// frame is what screenshots read.
class GlRenderBackend : public RenderBackend {
 public:
  // Null (logged) when the context is not usable or a shader fails to build. The backend shares
  // the context, so it stays alive for the backend's own clean-up whatever order things end in.
  static std::unique_ptr<GlRenderBackend> Create(std::shared_ptr<GlContext> context);
  // Borrows the context: the caller keeps it alive until the backend is gone.
  static std::unique_ptr<GlRenderBackend> Create(GlContext& context);
  ~GlRenderBackend() override;

  const char* Name() const override { return "gl"; }
  void BeginFrame(int width, int height) override;
  void DrawCamera(const CameraView& view) override;
  void DrawUi(const UiDrawList& list, int width, int height) override;
  void EndFrame() override;
  bool ReadFrame(Image& out) override;
  bool ReadRenderTexture(const RenderTexture& rt, Image& out) override;
  bool ReadCubemapFace(const Cubemap& cube, int face, Image& out) override;
  // Blocks until the GPU (or the software rasterizer) has finished every queued command.
  void WaitIdle();

  struct Impl;

 private:
  explicit GlRenderBackend(std::shared_ptr<GlContext> context);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv
