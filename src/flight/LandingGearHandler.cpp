/*
 * Animates a gear leg between extended and retracted by moving CurrentFoldAmount towards
 * TargetFoldAmount. The fold, unfold and toggle calls only set the target and raise IsFolding;
 * StepFold does the moving on each physics step and lowers IsFolding at the end. IsFolded tells
 * which end was last asked for, not whether the leg has arrived. Two optional references make a
 * leg hold still until another has finished.
 */
#include "flight/LandingGearHandler.h"

#include <cmath>

#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"

namespace tv {

void LandingGearHandler::OnCreate() {
  IsBroken = IsFolded = false;
  CurrentFoldAmount = TargetFoldAmount = 1;
  Transform& t = GetTransform();
  StartLocalPosition = t.LocalPosition();
  // The directions are taken once, so a leg that turns while folding does not bend its own path.
  StartForwardDirection = t.Forward();
  StartRightDirection = t.Right();
  StartUpDirection = t.Up();
}

void LandingGearHandler::FoldLandingGear() {
  IsFolding = IsFolded = true;
  TargetFoldAmount = 0;
}

void LandingGearHandler::UnFoldLandingGear() {
  IsFolded = false;
  IsFolding = true;
  TargetFoldAmount = 1;
}

void LandingGearHandler::ToggleFoldLandingGear() {
  IsFolding = true;
  IsFolded = !IsFolded;
  // A toggle in mid-move reverses the leg from where it is, as CurrentFoldAmount is left alone.
  TargetFoldAmount = IsFolded ? 0.0f : 1.0f;
}

void LandingGearHandler::ResetLandingGear() {
  IsBroken = IsFolded = false;
  // Only the numbers go back to extended; the transform is not moved here. PartData::ResetDefaults
  // restores the pose before it calls this.
  CurrentFoldAmount = TargetFoldAmount = 1;
}

Vector3 LandingGearHandler::MovementDirection() const {
  using D = LandingGearMovementDirection;
  switch (MoveDirectionWhileFolding) {
    case D::LocalLeft: return -StartRightDirection;
    case D::LocalRight: return StartRightDirection;
    case D::LocalUp: return StartUpDirection;
    case D::LocalDown: return -StartUpDirection;
    case D::LocalFront: return StartForwardDirection;
    case D::LocalBack: return -StartForwardDirection;
    case D::WorldLeft: return Vector3::Left();
    case D::WorldRight: return Vector3::Right();
    case D::WorldUp: return Vector3::Up();
    case D::WorldDown: return Vector3::Down();
    case D::WorldFront: return Vector3::Forward();
    case D::WorldBack: return Vector3::Back();
  }
  return Vector3::Zero();
}

void LandingGearHandler::OnPhysicsStep() { StepFold(Time::DeltaTime()); }

void LandingGearHandler::StepFold(float dt) {
  if (IsBroken || !IsFolding) return;
  // The leg waits while the first gear is still retracting, or the second still extending. Its own
  // IsFolding stays true, so it starts by itself once they are done.
  if (auto* in = WaitForLandingGearIn.Get(); in && in->IsFolding && in->IsFolded) return;
  if (auto* out = WaitForLandingGearOut.Get(); out && out->IsFolding && !out->IsFolded) return;

  if (CurrentFoldAmount != TargetFoldAmount) {
    const bool retracting = CurrentFoldAmount > TargetFoldAmount;
    // An authored fold time of 0 (or less) moves the whole way in one step.
    const bool instant = !(FoldTime > 0);
    // With a FoldTime of 2, a MovementAmount of 90 and a step of 0.02 s, the leg turns 0.9 degrees
    // and the fold amount changes by 0.01 per step.
    float s =
        instant ? MovementAmount * std::fabs(TargetFoldAmount - CurrentFoldAmount) : dt * MovementAmount / FoldTime;
    if (retracting) s = -s;
    float stepAmount = instant ? 1.0f : dt / FoldTime;
    if (retracting)
      CurrentFoldAmount = std::fmax(CurrentFoldAmount - stepAmount, TargetFoldAmount);
    else
      CurrentFoldAmount = std::fmin(CurrentFoldAmount + stepAmount, TargetFoldAmount);
    // Accumulated steps land a hair short of the end in floats; that is the end.
    if (std::fabs(CurrentFoldAmount - TargetFoldAmount) < 1e-5f) CurrentFoldAmount = TargetFoldAmount;

    Transform& t = GetTransform();
    // The position is rebuilt from the start each step, while the rotation below is added to what
    // the transform already has.
    Vector3 position = StartLocalPosition;
    float degrees = PositiveDirection ? s : -s;
    switch (FoldRotation) {
      case PartAxes::Axis::X: t.Rotate(t.Right(), degrees, Space::World); break;
      case PartAxes::Axis::Y: t.Rotate(t.Up(), degrees, Space::World); break;
      case PartAxes::Axis::Z: t.Rotate(t.Forward(), degrees, Space::World); break;
      case PartAxes::Axis::None:
        // With no axis the leg slides instead of turning: a MovementAmount of 0.5 at fold amount
        // 0.25 puts it 0.375 from its start.
        position += (PositiveDirection ? Vector3::Up() : Vector3::Down()) * (MovementAmount * (1 - CurrentFoldAmount));
        break;
    }
    if (MoveInWhileFolding) position += MovementDirection() * ((1 - CurrentFoldAmount) * MoveDistanceWhileFolding);
    t.SetLocalPosition(position);
  }
  // The exact comparison works because the amount is clamped to the target and snapped to it when
  // close.
  if (CurrentFoldAmount == TargetFoldAmount) IsFolding = false;
}

}  // namespace tv
