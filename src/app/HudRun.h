#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace tv {

class Engine;
class InputSystem;
class HudChecker;
class OffscreenContext;
class RenderSystem;

// "1280x720" into its sides (each 320 to 8192); false for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);
// The refusal for --size and --screenshots, or "".
std::string CheckHudRunOptions(const AppOptions& o);

// What the head-up display adds to a headless mission run: --size WxH (the screen), --hud-check
// (every read-out against the flight each frame and the tappable controls against each other;
// hud_mismatches and hud_overlaps in the report) and --screenshots DIR (the flight drawn with
// OpenGL offscreen into takeoff.png, turn.png, approach.png and landing.png). It lives as long as
// the engine it equips.
class HudRunExtras {
 public:
  explicit HudRunExtras(const AppOptions& o);
  ~HudRunExtras();

  // The headless systems, with the OpenGL renderer when screenshots are wanted; null (with the
  // reason in Failure()) when that renderer cannot start.
  InputSystem* AddSystems(Engine& engine);
  const std::string& Failure() const { return failure_; }
  // Once start-up has finished: the checker goes on the display.
  void Start(Engine& engine);
  // After every frame the runner runs.
  void AfterFrame();
  // The report's lines of the checks and the pictures.
  void Report(std::vector<std::string>& lines) const;
  // For runs that take their own pictures: draw the frames from now on (or not), and save the
  // last one drawn.
  void Draw(bool on);
  bool Screenshot(const std::filesystem::path& file);

 private:
  void Watch();
  void Shoot(const char* name);

  const AppOptions& o_;
  int width_ = 1280, height_ = 720;
  std::string failure_;
  std::unique_ptr<OffscreenContext> offscreen_;
  RenderSystem* render_ = nullptr;
  class Gate;
  Gate* gate_ = nullptr;
  HudChecker* checker_ = nullptr;
  // The moments of the flight, in order, and the frames the renderer warms up before a shot.
  bool wasAirborne_ = false, tookOff_ = false, turned_ = false, approached_ = false, landed_ = false;
  const char* pending_ = nullptr;
  int warmFrames_ = 0;
  std::vector<std::string> written_;
};

}  // namespace tv
