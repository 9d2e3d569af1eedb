#pragma once
#include <memory>
#include <string>

#include "content/scene/GameScene.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/storage/PreferenceStore.h"

namespace tv {

class NullAudioBackend;

// The real game scene on the null backends with an in-memory (or given) preference store and a
// fixed frame time: deterministic, and driven only the way a player or the platform would.
class GameHarness {
 public:
  // `store` may be null for a fresh in-memory store. Loads content/ from the source tree.
  explicit GameHarness(std::unique_ptr<PreferenceStore> store = nullptr, double frameTime = 1.0 / 60.0);
  ~GameHarness();

  Engine& GetEngine() { return *engine_; }
  // The player's hands: taps and drags in window pixels (top-left origin), keys, axes, tilt.
  InputSystem& Input() { return *input_; }
  // A tap that presses and releases on the spot (the release lands a frame later).
  void Tap(Vector2 windowPixels);
  // Where a UI point (virtual units, origin at the window centre, y up) is on the window.
  Vector2 UiToWindow(Vector3 uiPoint) const;
  HeadlessDriver& Driver() { return *driver_; }
  // The null audio output: it moves the voices on without mixing unless a test asks for sound
  // (SetMode OnDemand, then Pull).
  NullAudioBackend& AudioOut();
  PreferenceStore& Prefs();
  const GameContent& Content() const { return content_; }

  // Loads the loader scene and steps until the start-up procedure finished (or maxFrames) and
  // the intro screen has slid in.
  bool Start(int maxFrames = 2000);
  void Step(int frames = 1) { driver_->Step(frames); }
  // Steps until no screen slides and no open request waits (false after maxFrames).
  bool SettleScreens(int maxFrames = 240);
  int FramesRun() const { return frames_; }

 private:
  GameContent content_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<HeadlessDriver> driver_;
  InputSystem* input_ = nullptr;
  int frames_ = 0;
};

}  // namespace tv
