/*
 * Moves the blades as one fraction, RotationPercentage, from 0 at rest to 1 at full swing, with
 * TargetPercentage giving the direction. Activation resets everything to rest with speed 0, so
 * SetWiperSpeed must be called afterwards before anything moves.
 */
#include "world/WindscreenWiperManager.h"

#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"
#include "ui/SoundManager.h"

namespace tv {

void WindscreenWiperManager::OnCreate() {
  InitWiperRotations.clear();
  // An unset blade still gets an entry, so each rotation keeps the index of its blade for
  // ResetWipers.
  for (const Ref<GameObject>& blade : WindScreenWipers)
    InitWiperRotations.push_back(blade ? blade->GetTransform().LocalRotation() : Quaternion::Identity());
}

void WindscreenWiperManager::OnActivate() {
  Instance = this;
  ResetWipers();
}

void WindscreenWiperManager::OnDeactivate() {
  if (Instance == this) Instance = nullptr;
}

void WindscreenWiperManager::SetWiperSpeed(float Rotation, float Interval) {
  RotationSpeed = Rotation;
  RotationInterval = Interval;
  // The first wipe of an interval starts at once.
  TimeSinceLastClean = Interval;
}

void WindscreenWiperManager::ResetWipers() {
  TimeSinceLastClean = RotationSpeed = RotationInterval = RotationPercentage = TargetPercentage = 0;
  for (size_t i = 0; i < WindScreenWipers.size() && i < InitWiperRotations.size(); ++i)
    if (GameObject* blade = WindScreenWipers[i].Get()) blade->GetTransform().SetLocalRotation(InitWiperRotations[i]);
}

void WindscreenWiperManager::Swing(float dt) {
  // One sound as each stroke leaves a stop; a frame that moves no time (paused) leaves none.
  if ((RotationPercentage == 0 || RotationPercentage == 1) && dt > 0 && SoundManager::Instance)
    SoundManager::Instance->PlaySound(SoundManager::SoundList::Windscreen, 1, 1, false);
  const float step = RotationSpeed * dt;
  if (TargetPercentage >= 1) {
    RotationPercentage += step;
    // The fraction is clamped to exactly 1 or 0 at the stops, which the equality test for the
    // sound relies on. At speed 1.5 each stroke takes about 0.67 seconds.
    if (RotationPercentage >= 1) {
      RotationPercentage = 1;
      TargetPercentage = 0;
    }
  } else {
    RotationPercentage -= step;
    if (RotationPercentage <= 0) {
      RotationPercentage = 0;
      // The pause is counted from the moment the blades are back at rest.
      TimeSinceLastClean = 0;
    }
  }
  for (const Ref<GameObject>& b : WindScreenWipers) {
    GameObject* blade = b.Get();
    if (!blade) continue;
    const Vector3 e = blade->GetTransform().LocalEulerAngles();
    blade->GetTransform().SetLocalEulerAngles({e.x, e.y, RotationPercentage * -90});
  }
}

void WindscreenWiperManager::OnFrame() {
  if (RotationSpeed <= 0) return;
  const float dt = Time::DeltaTime();
  // A wipe under way is finished even when the interval has been set to 0, as long as the speed
  // stays above 0.
  if (RotationPercentage > 0 || TargetPercentage > 0) {
    Swing(dt);
  } else if (RotationInterval > 0) {
    TimeSinceLastClean += dt;
    if (TimeSinceLastClean >= RotationInterval) TargetPercentage = 1;
  }
}

}  // namespace tv
