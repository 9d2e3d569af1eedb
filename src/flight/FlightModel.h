#pragma once
#include "platform/core/Vector3.h"

namespace tv {

// The arcade flight model's arithmetic, kept free of scene and physics so every rule can be
// checked with plain numbers. FlightHandler gathers the inputs each step and applies the results.
class FlightModel {
 public:
  // Angle brought into (-180, 180]. Non-finite angles count as 0 so a NaN attitude never
  // poisons the controls.
  static float FixedDegrees(float angle);
  // Bank as a fraction of MaxRoll towards the side of `direction` (1 = positive z, anything
  // else = negative z), clamped to [0, 1]. A zero MaxRoll reads as fully banked.
  static float RollPercent(float zRotation, int direction, float maxRoll);
  // True while the bank has not yet passed MaxRoll in the commanded direction.
  static bool IsValidRoll(float zRotation, int direction, float maxRoll);
  // PlaneSpeed / MaxSpeed; 0 when MaxSpeed is not positive.
  static float SpeedRatio(float planeSpeed, float maxSpeed);

  // Controls authority: clamp(E^4, 0.2, 0.45) scaled to the step length.
  static float RotationScale(float enginePercent, float dt);
  // Stick smoothing towards the raw input at 2 dt; the first two seconds of a level it is held
  // at zero so a finger resting on the stick at spawn does nothing.
  static Vector2 SmoothStick(Vector2 current, Vector2 raw, float dt, float totalTimeInLevel);
  // Tilt reading to raw stick: roll 2 x, pitch 4 y, each clamped to [-1, 1].
  static Vector2 TiltToStick(const Vector3& angle);

  struct RotationInputs {
    float Dt = 0.02f;
    float EnginePercent = 0;
    Vector2 Stick;     // smoothed: x roll, y pitch
    float EulerX = 0;  // the node's local Euler angles, any range
    float EulerZ = 0;
    float PlaneSpeed = 0;
    float SpeedRatio = 0;
    float Jitter = 0;      // malfunction jitter drawn this step (0 when none)
    float Turbulence = 0;  // gust drawn this step in [-u, u]
    bool IsOnGround = false;
    bool IsLandingGearDown = true;
    bool IsOverWater = false;
    bool IsDrivingGearForward = true;
    Vector3 ForceDirection{0, 0, 1};
    Vector3 Right{1, 0, 0};
    Vector3 Up{0, 1, 0};
    Vector3 Forward{0, 0, 1};
    float YawRate = 0.3f, RollRate = 0.03f, PitchRate = 0.2f;
    float MaxRoll = 25, MaxPitchAngle = 35, UpliftFactor = 1;
    int TotalEngines = 1;
    float ThrottleLeft = 0, ThrottleRight = 0;
    Vector3 PlaneRollValue;  // smoothed roll contribution carried between steps
  };
  struct RotationResult {
    Vector3 Target;          // target angular velocity, world space, rad/s
    Vector3 PlaneRollValue;  // the new smoothed roll contribution
    Vector3 Roll;            // the roll command V before smoothing
    Vector3 Pitch;           // the pitch contribution (steering on the ground excluded)
  };
  static RotationResult Rotation(const RotationInputs& in);

  // Nose-wheel steering rate about world up for stick x; its sign follows the drive direction.
  static float SteeringRate(float stickX, float enginePercent, float planeSpeed);
  // Gust amplitude u of the turbulence for a weather state 0..6.
  static float TurbulenceAmplitude(float speedRatio, int weatherState);

  struct LiftInputs {
    float SpeedRatio = 0;
    float UpliftFactor = 1;
    float Weight = 0;  // |gravity.y| x the aircraft's total mass
    bool HasMadeValidLandingTouchDown = false;
    int PublicAltitude = 0;
    float FallingSpeed = 0;
  };
  struct LiftResult {
    float Lift = 0;
    float Sink = 0;
    float Vertical() const { return Lift - Sink; }
  };
  static LiftResult Lift(const LiftInputs& in);

  struct DampingResult {
    float AngularFactor = 1;
    float LinearFactor = 1;
    bool SetsDrag = false;  // the drag coefficients are only touched under control
    float Drag = 0;
  };
  static DampingResult Damping(bool isCrashed, bool isControllable, bool isOnGround, float planeSpeed,
                               float engineTarget, bool isLandingGearDown);

  // Velocity change per step from the thrust: mass-independent.
  static Vector3 ThrustDeltaV(const Vector3& forceDirection, float forwardForce, float enginePercent, float dt);

  // Wind loop volume from the speed and the sink rate.
  static float WindVolume(float speedRatio, float fallingSpeed);
  // Contrail opacity.
  static float ContrailAlpha(float speedRatio);

  // The landing impact that crashes: GH x |g.y|, halved with the gear up.
  static float HardLandingThreshold(float groundHitForceForGroundCrash, float gravityY, bool isLandingGearDown);
};

}  // namespace tv
