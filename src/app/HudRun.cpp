/*
 * Gives a headless mission run its engine systems and, when asked, pictures of the flight and a
 * check of its display. AddSystems builds the systems, Start hangs the checker in the scene,
 * AfterFrame follows each frame, and Report turns what was gathered into lines. A picture takes
 * two phases: Watch notices a moment and arms the gate in front of the renderer, then later
 * AfterFrame calls count down the warm-up and save the frame. The gate, renderer and checker are
 * plain pointers into what the engine and its scene own, so calls that use them must come while
 * the engine lives.
 */
#include "app/HudRun.h"

#include <cmath>
#include <cstdio>

#include "app/GameRun.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/UiSystem.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "views/HudCheck.h"

namespace tv {

// Draws with OpenGL only while armed: llvmpipe drawing every frame of a whole mission would
// take far longer than the flight, and only a few frames become pictures.
class HudRunExtras::Gate : public RenderBackend {
 public:
  explicit Gate(std::unique_ptr<RenderBackend> inner) : inner_(std::move(inner)) {}
  bool Armed = false;
  const char* Name() const override { return inner_->Name(); }
  void BeginFrame(int width, int height) override {
    if (Armed) inner_->BeginFrame(width, height);
  }
  void DrawCamera(const CameraView& view) override {
    if (Armed) inner_->DrawCamera(view);
  }
  void DrawUi(const UiDrawList& list, int width, int height) override {
    if (Armed) inner_->DrawUi(list, width, height);
  }
  void EndFrame() override {
    if (Armed) inner_->EndFrame();
  }
  // Not gated: a read reaches the inner backend whether or not drawing is armed.
  bool ReadFrame(Image& out) override { return inner_->ReadFrame(out); }

 private:
  std::unique_ptr<RenderBackend> inner_;
};

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  // The last %c catches anything after the height: "1280x720" converts three items, "1280x720p"
  // four and "1280x" two, so the last two are refused.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x') return false;
  if (w < 320 || h < 320 || w > 8192 || h > 8192) return false;
  // Written only after every test has passed, so a refused text leaves the caller's values as they
  // were.
  width = w;
  height = h;
  return true;
}

std::string CheckHudRunOptions(const AppOptions& o) {
  int w = 0, h = 0;
  if (!o.Size.empty() && !ParseWindowSize(o.Size, w, h))
    return "--size: " + o.Size + " is not WIDTHxHEIGHT (320 to 8192)";
  if (!o.Screenshots.empty()) {
    // With an error code the folder test does not throw; a path that cannot be examined counts as
    // no folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(o.Screenshots, ec))
      return "--screenshots: " + o.Screenshots.string() + " is not a folder";
  }
  return "";
}

HudRunExtras::HudRunExtras(const AppOptions& o) : o_(o) {
  if (!o.Size.empty()) ParseWindowSize(o.Size, width_, height_);
}

// Defined here because the unique_ptr member needs the complete OffscreenContext type to delete
// it.
HudRunExtras::~HudRunExtras() = default;

InputSystem* HudRunExtras::AddSystems(Engine& engine) {
  // Without screenshots gate_ and render_ stay null, which turns AfterFrame and Draw into no-ops
  // and makes Screenshot return false.
  if (o_.Screenshots.empty()) {
    InputSystem& input = AddHeadlessSystems(engine);
    Screen::SetSize(width_, height_);
    return &input;
  }
  offscreen_ = OffscreenContext::Create(&failure_);
  std::unique_ptr<RenderBackend> gl = offscreen_ ? GlRenderBackend::Create(*offscreen_) : nullptr;
  if (!gl) {
    if (failure_.empty()) failure_ = "the OpenGL renderer could not start";
    return nullptr;
  }
  Screen::SetSize(width_, height_);
  auto& input = engine.AddSystem(std::make_unique<InputSystem>());
  engine.AddSystem(std::make_unique<PhysicsWorld>());
  auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
  ui.UseInputSystem = true;
  engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
  auto gate = std::make_unique<Gate>(std::move(gl));
  // Taken before the move: the render system owns the gate from the next line on.
  gate_ = gate.get();
  render_ = &engine.AddSystem(std::make_unique<RenderSystem>(std::move(gate)));
  render_->SetUiOverlay(&ui);
  return &input;
}

void HudRunExtras::Start(Engine& engine) {
  if (!o_.HudCheck) return;
  MenuScreenManager* screens = MenuScreenManager::Instance;
  GameManager* gm = GameManager::Instance;
  // If either manager is missing checker_ stays null, and Report leaves out both hud_ lines.
  if (!screens || !gm) return;
  GameObject* holder = engine.GetScene().CreateObject("HUD Check");
  checker_ = holder->AddComponent<HudChecker>();
  checker_->Screens = {screens->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Ingame)],
                       gm->JoystickObject};
}

void HudRunExtras::AfterFrame() {
  if (!gate_) return;
  if (pending_) {
    // Watch arms the gate after a frame has run, so the count goes from 12 to 0 over the next
    // twelve frames and the twelfth one drawn is saved. Watch rests meanwhile; a moment that falls
    // due in those frames is caught later only if its condition still holds.
    if (--warmFrames_ <= 0) {
      Shoot(pending_);
      pending_ = nullptr;
      gate_->Armed = false;
    }
    return;
  }
  Watch();
}

// The four moments: leaving the ground, the first real bank, the final approach (after the turn,
// descending near the destination: fixed gear is always down), the rollout.
void HudRunExtras::Watch() {
  LevelManager* lm = LevelManager::Instance;
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  if (!lm || !fh || lm->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame || fm->IsCrashed) return;
  const bool airborne = !fm->IsOnGround;
  const char* due = nullptr;
  // Each flag is set once, so a moment gives at most one picture. Turn waits for takeoff and
  // approach for turn, but landing only needs an earlier climb above 15.
  if (!tookOff_ && airborne && fm->Altitude > 15) {
    tookOff_ = true;
    due = "takeoff";
  } else if (tookOff_ && !turned_ && airborne && fm->Altitude > 80 && std::fabs(fh->GetRollDegrees()) > 15) {
    turned_ = true;
    due = "turn";
  } else if (turned_ && !approached_ && airborne && fm->IsLandingGearDown && fm->DistanceFromDest < 2500 &&
             fm->Altitude < fm->PrevAltitude) {
    approached_ = true;
    due = "approach";
  } else if (wasAirborne_ && !landed_ && !airborne && fh->PlaneSpeed < 45) {
    landed_ = true;
    due = "landing";
  }
  // Set after the chain and never cleared, so a landing is seen only in a later frame than the
  // climb; a hop that stays at 15 or lower does not count.
  wasAirborne_ = wasAirborne_ || (airborne && fm->Altitude > 15);
  if (!due) return;
  // A few frames drawn first, so meshes, the minimap and the layout are all there.
  pending_ = due;
  warmFrames_ = 12;
  gate_->Armed = true;
}

void HudRunExtras::Draw(bool on) {
  // This is the same flag the four moments use, so the end of a pending shot also switches off
  // drawing that was turned on here.
  if (gate_) gate_->Armed = on;
}

bool HudRunExtras::Screenshot(const std::filesystem::path& file) {
  return render_ && render_->Screenshot(file.string());
}

void HudRunExtras::Shoot(const char* name) {
  const std::filesystem::path file = o_.Screenshots / (std::string(name) + ".png");
  // Only files the renderer reports as saved are listed, so the count in the report can be lower
  // than the number of moments seen.
  if (render_ && render_->Screenshot(file.string())) written_.push_back(file.string());
}

void HudRunExtras::Report(std::vector<std::string>& lines) const {
  if (checker_) {
    lines.push_back("hud_mismatches: " + std::to_string(checker_->Mismatches));
    lines.push_back("hud_overlaps: " + std::to_string(checker_->LayoutFaultsSeen.size()));
    // The details go to the log; the report carries only the two counts.
    for (const std::string& m : checker_->FirstMismatches) Log::Warning("HUD check: " + m);
    for (const std::string& f : checker_->LayoutFaultsSeen) Log::Warning("HUD check: " + f);
  }
  if (!o_.Screenshots.empty()) {
    lines.push_back("screenshots: " + std::to_string(written_.size()));
    for (const std::string& w : written_) lines.push_back("screenshot: " + w);
  }
}

}  // namespace tv
