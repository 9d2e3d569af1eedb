#include "world/RunwayLightFlash.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/LensFlare.h"
#include "platform/scene/Scene.h"

namespace tv {

void RunwayLightFlash::OnCreate() {
  if (LandingLightsLeft.size() != LandingLightsRight.size()) {
    Log::Warning("The left and right landing light count does not match!");
    GetScene().Destroy(this);
    return;
  }
  for (int g = 0; g < TotalLightGaps; ++g) {
    CurLightsPos.push_back(0);
    TotalLightPos.push_back(0);
    LightCurWaitTime.push_back(0);
  }
  TotalLights = static_cast<int>(LandingLightsLeft.size());
  for (const auto* row : {&LandingLightsLeft, &LandingLightsRight})
    for (const Ref<LensFlare>& lamp : *row)
      if (LensFlare* f = lamp.Get()) f->MaxDistance = static_cast<float>(DistanceOverride);
}

int RunwayLightFlash::Wrap(int i) const {
  // A true modulo: a gap longer than the row, or the rest position the reverse sweep leaves,
  // still names a lamp of the row.
  return TotalLights > 0 ? ((i % TotalLights) + TotalLights) % TotalLights : 0;
}

void RunwayLightFlash::ShowLamp(int i, bool Shown) {
  if (TotalLights <= 0) return;
  const size_t at = static_cast<size_t>(Wrap(i));
  for (auto* row : {&LandingLightsLeft, &LandingLightsRight})
    if (at < row->size())
      if (LensFlare* f = (*row)[at].Get()) f->DisabledDuringPlay = !Shown;
}

bool RunwayLightFlash::IsLampShown(int i) const {
  if (TotalLights <= 0 || LandingLightsLeft.empty()) return false;
  const LensFlare* f = LandingLightsLeft[static_cast<size_t>(Wrap(i)) % LandingLightsLeft.size()].Get();
  return f && !f->DisabledDuringPlay;
}

void RunwayLightFlash::SetColor(const Color& NewColor) {
  if (TotalLights == 0) TotalLights = static_cast<int>(LandingLightsLeft.size());
  if (TotalLights == 0) return;
  for (auto* row : {&LandingLightsLeft, &LandingLightsRight})
    for (const Ref<LensFlare>& lamp : *row)
      if (LensFlare* f = lamp.Get()) f->Tint = NewColor;
}

void RunwayLightFlash::SetRunwayMode(RunwayModes NewMode) {
  CurrentMode = NewMode;
  if (TotalLights <= 0) return;
  // Every lamp on (the animation darkens its gap again) or, for AlwaysOff, every lamp off.
  for (int i = 0; i < TotalLights; ++i) ShowLamp(i, NewMode != RunwayModes::AlwaysOff);
}

void RunwayLightFlash::StepGap(size_t g) {
  ++TotalLightPos[g];
  LightCurWaitTime[g] = 0;
  int& p = CurLightsPos[g];
  for (int k = 0; k < TotalLightsOff; ++k) ShowLamp(p + k, false);
  if (CurrentMode == RunwayModes::Normal) {
    ShowLamp(p - 1, true);
    p = p + 1 >= TotalLights ? 0 : p + 1;
  } else {
    ShowLamp(p + TotalLightsOff, true);
    // Back past 0 the gap rests one step at TotalLights, which names the same lamps as 0.
    p = p - 1 < 0 ? TotalLights : p - 1;
  }
}

void RunwayLightFlash::OnFrame() {
  if (CurrentMode != RunwayModes::Normal && CurrentMode != RunwayModes::Reverse) return;
  if (TotalLights <= 0) return;
  const float dt = Time::DeltaTime();
  const size_t gaps = std::min({CurLightsPos.size(), TotalLightPos.size(), LightCurWaitTime.size()});
  for (size_t g = 0; g < gaps; ++g) {
    // A later gap waits until the one before it is its share of the row ahead.
    if (g > 0 && TotalLightPos[g - 1] < TotalLights / std::max(1, TotalLightGaps)) break;
    LightCurWaitTime[g] += dt;
    if (LightCurWaitTime[g] < LightChangeTime) continue;
    StepGap(g);
  }
}

}  // namespace tv
