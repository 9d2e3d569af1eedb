/*
 * Holds the application's identity and the screen settings for the whole process, and opens links.
 * OpenURL passes a link through IsUrlAllowed, then gives it to the replacement opener if one is
 * set, otherwise to xdg-open in a child process. The Screen setters here just store values for the
 * getters to return.
 */
#include "platform/app/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

extern char** environ;

namespace tv {

namespace {
struct AppState {
  std::string identifier = "com.Quelbo.Tervalis";
  std::string version = "0.1.0";
  std::function<bool(const std::string&)> opener;
};
// The state is made on first use, so code that runs before main can call in here whatever the
// order of static initialisation.
AppState& App() {
  static AppState s;
  return s;
}

struct ScreenState {
  int width = 1280, height = 720;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  bool rotLeft = true, rotRight = true;
  int sleep = 0;
  bool fullScreen = false;
};
ScreenState& Scr() {
  static ScreenState s;
  return s;
}

bool SpawnOpener(const std::string& url) {
  // xdg-open gets the link as one argument; no shell is involved.
  pid_t pid;
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  // posix_spawnp finds xdg-open through PATH and returns an error number, with 0 for success. The
  // argument array has to end with a null pointer.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("No desktop link handler (xdg-open) to open " + url);
    return false;
  }
  int status = 0;
  // WNOHANG returns at once, so the game does not stall while the link opens. True therefore means
  // that the opener was started, not that a page appeared.
  waitpid(pid, &status, WNOHANG);
  return true;
}
}  // namespace

// This is a reference to the stored string, so a later SetIdentity changes what a caller who kept
// it sees.
const std::string& Application::Identifier() { return App().identifier; }
const std::string& Application::Version() { return App().version; }
void Application::SetIdentity(std::string identifier, std::string version) {
  App().identifier = std::move(identifier);
  App().version = std::move(version);
}

void Application::Quit() {
  if (Engine* e = Engine::CurrentOrNull()) e->RequestQuit();
}

bool Application::IsUrlAllowed(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
  if (!scheme) return false;
  // The whole link is checked, so a line break after a valid scheme is refused too. Bytes from
  // 0x80 up, as in UTF-8 text, pass.
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

bool Application::OpenURL(const std::string& url) {
  if (!IsUrlAllowed(url)) {
    Log::Warning("Refused to open a link that is not http, https or mailto");
    return false;
  }
  if (App().opener) return App().opener(url);
  return SpawnOpener(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) { App().opener = std::move(opener); }

int Screen::Width() { return Scr().width; }
int Screen::Height() { return Scr().height; }
void Screen::SetSize(int w, int h) {
  // Both sizes are kept at 1 or more, so a width to height ratio never divides by zero. SetSize(0,
  // -5) stores 1 by 1.
  Scr().width = w > 0 ? w : 1;
  Scr().height = h > 0 ? h : 1;
}
ScreenOrientation Screen::Orientation() { return Scr().orientation; }
void Screen::SetOrientation(ScreenOrientation o) { Scr().orientation = o; }
bool Screen::AutorotateToLandscapeLeft() { return Scr().rotLeft; }
bool Screen::AutorotateToLandscapeRight() { return Scr().rotRight; }
void Screen::SetAutorotateToLandscapeLeft(bool v) { Scr().rotLeft = v; }
void Screen::SetAutorotateToLandscapeRight(bool v) { Scr().rotRight = v; }
int Screen::SleepTimeout() { return Scr().sleep; }
void Screen::SetSleepTimeout(int v) { Scr().sleep = v; }
bool Screen::FullScreen() { return Scr().fullScreen; }
void Screen::SetFullScreen(bool v) { Scr().fullScreen = v; }
void Screen::Reset() { Scr() = ScreenState{}; }

}  // namespace tv
