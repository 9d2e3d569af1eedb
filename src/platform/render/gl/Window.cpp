/*
 * Opens an SDL2 window with an OpenGL 3.3 core context and keeps Screen told of its drawable size.
 * Create acquires the video subsystem, the window and the context in that order, and each failure
 * undoes what was already acquired. Close releases them in reverse. window_ doubles as the open
 * flag: once it is null, drawing and resizing do nothing and queries about the display or context
 * report failure.
 */
#include "platform/render/gl/Window.h"

#include <SDL.h>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlLog.h"

namespace tv {

std::unique_ptr<Window> Window::Create(int width, int height, const std::string& title) {
  RouteSdlLog();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; a window there would run unseen for ever.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    Log::Info("No window: SDL has only its " + driver + " video driver");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // SDL reads these attributes while it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the backend draws into its own framebuffer
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  width = width > 0 ? width : 1280;
  height = height > 0 ? height : 720;
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    Log::Error(std::string("No OpenGL 3.3 core context for the window: ") + SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->context_ = ctx;
  // No real target has been applied yet. With the default of 0, a first ApplyTargetFrameRate(0)
  // would look like a repeat.
  win->appliedFps_ = -1;
  win->SetVsync(true);
  // The requested size serves only as a fallback if SDL reports no drawable size.
  win->OnResized(width, height);
  Screen::SetFullScreen(false);
  // The game is played in landscape only.
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  return win;
}

Window::~Window() { Close(); }

// The context goes before the window it was made for. The null check makes a second call, such as
// the destructor's after an explicit Close, harmless and keeps the subsystem release balanced.
void Window::Close() {
  if (!window_) return;
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  context_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetFullscreen(bool fullscreen) {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = fullscreen;
  Screen::SetFullScreen(fullscreen);
  // Zeros give no hint, so if SDL has no size to report the last one stays.
  OnResized(0, 0);
}

void Window::OnResized(int width, int height) {
  if (!window_) return;
  int w = 0, h = 0;
  // On a high-DPI display the drawable is larger than the window: 1280x720 at scale 2 gives
  // 2560x1440 pixels.
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  if (w <= 0 || h <= 0) {
    w = width;
    h = height;
  }
  if (w <= 0 || h <= 0) return;  // minimised: keep the last size
  width_ = w;
  height_ = h;
  Screen::SetSize(w, h);
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

void Window::SetVsync(bool on) {
  if (!window_) return;
  // Adaptive vsync first; plain vsync where the driver lacks it.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::ApplyTargetFrameRate(int targetFps) {
  if (targetFps == appliedFps_) return;
  appliedFps_ = targetFps;
  // A positive target such as 60 turns vsync off, so the two do not pace the frame together; 0 or
  // less turns it back on.
  SetVsync(targetFps <= 0);
}

int Window::RefreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(static_cast<SDL_Window*>(window_), &mode) != 0) return 0;
  // SDL uses 0 for an unspecified rate, which reads the same as a failed query here.
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool Window::MakeCurrent() {
  return window_ && SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

void Window::Present() {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace tv
