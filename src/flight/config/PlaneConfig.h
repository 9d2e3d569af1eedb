#pragma once
#include <array>
#include <string_view>

namespace tv {

// Per-aircraft flight tuning. The roster authors every value; the flight code only reads it.
// Fields marked "unread" are kept so authored files and saved layouts stay stable.
struct PlaneConfig {
  float UpliftFactor = 1;
  float AccelerationSpeed = 0.05f;
  float MaxSpeed = 30000;
  float ForwardForce = 700;
  float GroundAngVeloNoControlDecay = 0.84f;  // unread
  float GroundVeloNoControlDecay = 0.96f;     // unread
  float FlightAngVeloNoControlDecay = 0.9f;   // unread
  float FlightVeloNoControlDecay = 0.96f;     // unread
  float GroundAngVeloControlDecay = 0.8f;     // unread
  float GroundVeloControlDecay = 0.94f;       // unread
  float FlightAngVeloControlDecay = 0.8f;     // unread
  float FlightVeloControlDecay = 0.95f;       // unread
  float AccelerometerYawSpeed = 0.3f;
  float AccelerometerRollSpeed = 0.15f;
  float AccelerometerPitchSpeed = 0.15f;
  float ButtonYawSpeed = 0.3f;
  float ButtonRollSpeed = 0.03f;
  float ButtonPitchSpeed = 0.2f;
  float MaxPitchAngle = 35;
  float MaxRoll = 25;
  float RollResetSpeedMultiplier = 1;  // unread
  float YawResetSpeedMultiplier = 1;   // unread
  // Engine response multipliers: four bands of the engine target (>= 0.8, 0.5..0.8, 0.1..0.5,
  // < 0.1) by direction (rising/falling) and by ground or air.
  float AccelSpeedUpMaxGrounded = 1;
  float AccelSpeedUpMax = 1;
  float AccelSlowDownMaxGrounded = 3;
  float AccelSlowDownMax = 0.5f;
  float AccelSpeedUpMidHighGrounded = 0.8f;
  float AccelSpeedUpMidHigh = 1;
  float AccelSlowDownMidHighGrounded = 4;
  float AccelSlowDownMidHigh = 1;
  float AccelSpeedUpMidLowGrounded = 0.8f;
  float AccelSpeedUpMidLow = 1;
  float AccelSlowDownMidLowGrounded = 5;
  float AccelSlowDownMidLow = 2;
  float AccelSpeedUpMinGrounded = 0.8f;
  float AccelSpeedUpMin = 1;
  float AccelSlowDownMinGrounded = 6.5f;
  float AccelSlowDownMin = 2.5f;
  // Used in the air too, despite the names.
  float AccelSpeedUpReverseGrounded = 4;
  float AccelSlowDownReverseGrounded = 50;

  struct Field {
    std::string_view Name;
    float PlaneConfig::*Member;
  };
  static constexpr size_t FieldCount = 40;
  // Every field in declaration order, for loaders and tools that walk the record by name.
  static const std::array<Field, FieldCount>& Fields();
};

// Tuning shared by every aircraft; the flight controller owns the one instance.
struct GlobalPlaneConfig {
  float GroundHitForceForGroundCrash = 10000;
  float MinLimitAltitude = 2000;  // unread
  float MaxLimitAltitude = 10000;
  float AlertCooldownTime = 5;
  float PitchAutoResetSpeed = 1;  // unread
  float RollAutoResetSpeed = 1;   // unread

  struct Field {
    std::string_view Name;
    float GlobalPlaneConfig::*Member;
  };
  static constexpr size_t FieldCount = 6;
  static const std::array<Field, FieldCount>& Fields();
};

}  // namespace tv
