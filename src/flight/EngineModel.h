#pragma once
#include <string_view>

#include "flight/config/PlaneConfig.h"

namespace tv {

// Engine target, engine response and the per-aircraft special-ability rules, as plain
// arithmetic so each band and lock can be checked without a scene.
class EngineModel {
 public:
  enum class StallChange { None, Stalled, Recovered };

  struct TargetInputs {
    bool IsEngineStarted = false;
    bool IsDrivingGearForward = true;
    bool IsOnGround = true;
    bool IsBraking = false;
    bool IsLandingGearDown = true;
    bool IsStalled = false;
    int TotalEngines = 1;
    float ThrottleLeft = 0, ThrottleRight = 0, ThrottleMiddle = 0;
    float SpeedRatio = 0;
    float PlaneSpeed = 0;
    int PublicAltitude = 0;
    float EulerX = 0;  // the node's local Euler x, any range
    float MaxPitchAngle = 35;
  };
  struct TargetResult {
    float EngineTarget = 0;
    StallChange Stall = StallChange::None;
  };
  // Throttle to target, then the nose-high penalty (with the stall) and the dive boost once
  // airborne above 50 on the altimeter.
  static TargetResult Target(const TargetInputs& in);

  struct Response {
    float Multiplier = 1;
    bool Slowing = false;
  };
  // Picks the response multiplier of the tuning table by band, direction and ground contact.
  static Response PickResponse(const PlaneConfig& config, float engineTarget, float enginePercent,
                               bool isDrivingGearForward, bool isOnGround);
  // One frame of the engine output following its target.
  static float Output(const PlaneConfig& config, float enginePercent, float engineTarget, float dt,
                      bool isDrivingGearForward, bool isOnGround);

  // Altimeter reading: four times the height, rounded half to even.
  static int PublicAltitude(float altitude);

  struct AltitudeInputs {
    bool HasHit = false;
    float HitDistance = 0;
    bool IsOnGround = false;
    float FixedAltitude = 0;
  };
  static float Altitude(const AltitudeInputs& in);
  // The chase camera's near clip for the measured heights.
  static float NearClip(float altitude, float fixedAltitude, bool isOnGround);

  // Aircraft with a special ability: 0 and 11 smoke, 2 and 7 water, 6 and 8 reverse thrust,
  // 9 cargo drop.
  static bool PlaneHasSpecial(int planeId);
  static bool HasReverseThrust(int planeId) { return planeId == 6 || planeId == 8; }
  enum class LockChange { None, Lock, Unlock };
  // The per-frame lock of the reverse thrust: locked while on the ground or slow.
  static LockChange SpecialLockRule(int planeId, bool isOnGround, float speedRatio, bool specialLocked);
  // What the locked special button explains; empty when nothing is said.
  static std::string_view LockedSpecialMessage(int planeId, bool isOnGround, float speedRatio);
};

}  // namespace tv
