#pragma once
#include <memory>
#include <string>

#include "platform/render/gl/GlContext.h"

namespace tv {

// An OpenGL 3.3 core context with no window and no display (EGL on Mesa's surfaceless
// platform, llvmpipe without a GPU). Frames stay in the backend's framebuffer; read them with
// RenderSystem::ReadFrame or Screenshot.
class OffscreenContext : public GlContext {
 public:
  // Null (with the reason logged and put in *error) when no context can be made.
  static std::unique_ptr<OffscreenContext> Create(std::string* error = nullptr);
  ~OffscreenContext() override;

  bool MakeCurrent() override;
  bool HasDefaultFramebuffer() const override { return false; }
  int DrawableWidth() const override { return 0; }
  int DrawableHeight() const override { return 0; }
  void Present() override {}
  // The GL renderer string ("llvmpipe ...").
  const std::string& RendererName() const { return renderer_; }

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::string renderer_;
};

}  // namespace tv
