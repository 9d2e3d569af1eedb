/*
 * Creates an OpenGL 3.3 core context through EGL with no window or surface, so drawing has to go
 * to framebuffer objects. Create takes the display, API, context and make-current steps in that
 * order, as each relies on the one before, and a failure is logged, copied to the caller's string
 * if given, and returned as null. On success the context is already current on the calling thread.
 */
#include "platform/render/gl/OffscreenContext.h"

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include "platform/core/Log.h"

namespace tv {

namespace {
bool Fail(std::string* error, const std::string& why) {
  std::string msg = "Offscreen rendering unavailable: " + why;
  Log::Error(msg);
  if (error) *error = msg;
  return false;
}
}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string* error) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // Asking without a display returns the client extensions, or null where EGL does not support
  // that query, hence the null check before the string is built.
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!getPlatformDisplay || !clientExt ||
      std::string(clientExt).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
    Fail(error, "EGL has no surfaceless platform (install libegl-mesa0)");
    return nullptr;
  }
  EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    Fail(error, "eglInitialize failed (EGL error 0x" + std::to_string(eglGetError()) + ")");
    return nullptr;
  }
  // EGL's default API is OpenGL ES, so this has to come before eglCreateContext for desktop GL.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    Fail(error, "EGL cannot bind desktop OpenGL");
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(dpy, configAttribs, &config, 1, &count);
  const EGLint ctxAttribs[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // A missing config is not fatal: the context is then requested without one, which suffices as no
  // surface is ever attached.
  EGLContext ctx = eglCreateContext(dpy, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttribs);
  if (ctx == EGL_NO_CONTEXT) {
    Fail(error, "no OpenGL 3.3 core context (EGL error " + std::to_string(eglGetError()) + ")");
    return nullptr;
  }
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    eglDestroyContext(dpy, ctx);
    Fail(error, "cannot make the surfaceless context current");
    return nullptr;
  }
  std::unique_ptr<OffscreenContext> c(new OffscreenContext());
  c->display_ = dpy;
  c->context_ = ctx;
  // glGetString needs a current context, so this has to follow eglMakeCurrent.
  const GLubyte* r = glGetString(GL_RENDERER);
  c->renderer_ = r ? reinterpret_cast<const char*>(r) : "unknown";
  return c;
}

OffscreenContext::~OffscreenContext() {
  if (display_) {
    // A context that is still current is only marked for deletion, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
  }
}

bool OffscreenContext::MakeCurrent() {
  return display_ && eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

}  // namespace tv
