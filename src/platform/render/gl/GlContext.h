#pragma once

namespace tv {

// Where the GL backend draws: a desktop window, or an offscreen context with no display.
// The backend always renders into its own framebuffer and hands the result to Present().
class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual bool MakeCurrent() = 0;
  // True when the context has a visible framebuffer 0 to copy the frame into.
  virtual bool HasDefaultFramebuffer() const = 0;
  // Size of framebuffer 0 in pixels (0 when there is none).
  virtual int DrawableWidth() const = 0;
  virtual int DrawableHeight() const = 0;
  // Shows the finished frame (swaps a window's buffers).
  virtual void Present() = 0;
};

}  // namespace tv
