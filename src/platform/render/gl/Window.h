#pragma once
#include <memory>
#include <string>

#include "platform/render/gl/GlContext.h"

namespace tv {

// The desktop window with its OpenGL 3.3 core context (SDL2). The event pump lives in the
// input module: it calls OnResized when the window changes size and ToggleFullscreen on F11.
// The window keeps Screen's size and fullscreen flag up to date.
class Window : public GlContext {
 public:
  // Null (with the reason logged) when no window can be opened, e.g. without a display.
  static std::unique_ptr<Window> Create(int width = 1280, int height = 720, const std::string& title = "Tervalis");
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool IsFullscreen() const { return fullscreen_; }
  // Drawable size in pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Re-reads the drawable size after a resize event (the arguments are only a hint).
  void OnResized(int width, int height);
  void SetTitle(const std::string& title);
  // Vsync paces the frame unless the game asks for its own frame rate.
  void SetVsync(bool on);
  void ApplyTargetFrameRate(int targetFps);
  // The display's refresh rate in Hz; 0 when SDL does not know it.
  int RefreshRate() const;
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  // The SDL_Window*, for the event pump.
  void* NativeHandle() const { return window_; }

  bool MakeCurrent() override;
  bool HasDefaultFramebuffer() const override { return window_ != nullptr; }
  int DrawableWidth() const override { return width_; }
  int DrawableHeight() const override { return height_; }
  void Present() override;

 private:
  Window() = default;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  int width_ = 0, height_ = 0;
  bool fullscreen_ = false;
  int appliedFps_ = 0;  // the target frame rate vsync was last set for
};

}  // namespace tv
