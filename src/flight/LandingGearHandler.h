#pragma once
#include "flight/PartAxes.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"

namespace tv {

// Folds and unfolds one retractable gear leg (or door) each physics step. A fold amount of 1
// is extended, 0 retracted.
class LandingGearHandler : public Component {
 public:
  enum class LandingGearMovementDirection {
    LocalLeft = 0,
    LocalRight = 1,
    LocalUp = 2,
    LocalDown = 3,
    LocalFront = 4,
    LocalBack = 5,
    WorldLeft = 6,
    WorldRight = 7,
    WorldUp = 8,
    WorldDown = 9,
    WorldFront = 10,
    WorldBack = 11,
  };

  bool IsFolded = false;
  bool IsFolding = false;
  PartAxes::Axis FoldRotation = PartAxes::Axis::X;
  bool PositiveDirection = true;
  Vector3 StartLocalPosition;
  Vector3 StartForwardDirection, StartRightDirection, StartUpDirection;
  float CurrentFoldAmount = 1;
  float TargetFoldAmount = 1;
  float FoldTime = 1;
  float MovementAmount = 180;
  bool MoveInWhileFolding = false;
  LandingGearMovementDirection MoveDirectionWhileFolding = LandingGearMovementDirection::LocalUp;
  float MoveDistanceWhileFolding = 0;
  bool IsBroken = false;
  // Gear whose own movement must finish first (typically doors).
  Ref<LandingGearHandler> WaitForLandingGearIn;
  Ref<LandingGearHandler> WaitForLandingGearOut;

  void FoldLandingGear();
  void UnFoldLandingGear();
  void ToggleFoldLandingGear();
  void ResetLandingGear();
  void PartBroken() { IsBroken = true; }
  void OnLandingGearFolded() {}
  void OnLandingGearUnfolded() {}

  // Advances the animation by dt seconds (the physics hook calls it with the step length).
  void StepFold(float dt);
  Vector3 MovementDirection() const;

  void OnCreate() override;
  void OnPhysicsStep() override;
};

}  // namespace tv
