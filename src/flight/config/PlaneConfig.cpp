/*
 * Builds the name-to-member tables that let loaders and tools reach the tuning values by name.
 * Each Fields() pairs a member's spelling with a pointer to that member, so a caller holding a
 * record can read or write the value with record.*field.Member. The tables hold no values, so one
 * table serves each record of its type. A new field has to be added in three places: the struct,
 * its FieldCount and the list here.
 */
#include "flight/config/PlaneConfig.h"

namespace tv {

// A forgotten field would leave a hole in the tables below.
static_assert(sizeof(PlaneConfig) == PlaneConfig::FieldCount * sizeof(float));
// Both checks rely on a struct of nothing but floats, which has no padding: 6 fields must take the
// size of 6 floats. They compare the struct with FieldCount, not with the lists below.
static_assert(sizeof(GlobalPlaneConfig) == GlobalPlaneConfig::FieldCount * sizeof(float));

// #name turns the member's own spelling into the lookup string, so renaming a member also renames
// its key.
#define TV_FIELD(T, name) \
  T::Field { #name, &T::name }

// The list follows the declaration order. An array with fewer entries than FieldCount still
// compiles and ends in empty names and null member pointers, while one entry too many is a compile
// error.
const std::array<PlaneConfig::Field, PlaneConfig::FieldCount>& PlaneConfig::Fields() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::array<Field, FieldCount> fields{
      TV_FIELD(PlaneConfig, UpliftFactor),
      TV_FIELD(PlaneConfig, AccelerationSpeed),
      TV_FIELD(PlaneConfig, MaxSpeed),
      TV_FIELD(PlaneConfig, ForwardForce),
      TV_FIELD(PlaneConfig, GroundAngVeloNoControlDecay),
      TV_FIELD(PlaneConfig, GroundVeloNoControlDecay),
      TV_FIELD(PlaneConfig, FlightAngVeloNoControlDecay),
      TV_FIELD(PlaneConfig, FlightVeloNoControlDecay),
      TV_FIELD(PlaneConfig, GroundAngVeloControlDecay),
      TV_FIELD(PlaneConfig, GroundVeloControlDecay),
      TV_FIELD(PlaneConfig, FlightAngVeloControlDecay),
      TV_FIELD(PlaneConfig, FlightVeloControlDecay),
      TV_FIELD(PlaneConfig, AccelerometerYawSpeed),
      TV_FIELD(PlaneConfig, AccelerometerRollSpeed),
      TV_FIELD(PlaneConfig, AccelerometerPitchSpeed),
      TV_FIELD(PlaneConfig, ButtonYawSpeed),
      TV_FIELD(PlaneConfig, ButtonRollSpeed),
      TV_FIELD(PlaneConfig, ButtonPitchSpeed),
      TV_FIELD(PlaneConfig, MaxPitchAngle),
      TV_FIELD(PlaneConfig, MaxRoll),
      TV_FIELD(PlaneConfig, RollResetSpeedMultiplier),
      TV_FIELD(PlaneConfig, YawResetSpeedMultiplier),
      TV_FIELD(PlaneConfig, AccelSpeedUpMaxGrounded),
      TV_FIELD(PlaneConfig, AccelSpeedUpMax),
      TV_FIELD(PlaneConfig, AccelSlowDownMaxGrounded),
      TV_FIELD(PlaneConfig, AccelSlowDownMax),
      TV_FIELD(PlaneConfig, AccelSpeedUpMidHighGrounded),
      TV_FIELD(PlaneConfig, AccelSpeedUpMidHigh),
      TV_FIELD(PlaneConfig, AccelSlowDownMidHighGrounded),
      TV_FIELD(PlaneConfig, AccelSlowDownMidHigh),
      TV_FIELD(PlaneConfig, AccelSpeedUpMidLowGrounded),
      TV_FIELD(PlaneConfig, AccelSpeedUpMidLow),
      TV_FIELD(PlaneConfig, AccelSlowDownMidLowGrounded),
      TV_FIELD(PlaneConfig, AccelSlowDownMidLow),
      TV_FIELD(PlaneConfig, AccelSpeedUpMinGrounded),
      TV_FIELD(PlaneConfig, AccelSpeedUpMin),
      TV_FIELD(PlaneConfig, AccelSlowDownMinGrounded),
      TV_FIELD(PlaneConfig, AccelSlowDownMin),
      TV_FIELD(PlaneConfig, AccelSpeedUpReverseGrounded),
      TV_FIELD(PlaneConfig, AccelSlowDownReverseGrounded),
  };
  return fields;
}

const std::array<GlobalPlaneConfig::Field, GlobalPlaneConfig::FieldCount>& GlobalPlaneConfig::Fields() {
  static const std::array<Field, FieldCount> fields{
      TV_FIELD(GlobalPlaneConfig, GroundHitForceForGroundCrash),
      TV_FIELD(GlobalPlaneConfig, MinLimitAltitude),
      TV_FIELD(GlobalPlaneConfig, MaxLimitAltitude),
      TV_FIELD(GlobalPlaneConfig, AlertCooldownTime),
      TV_FIELD(GlobalPlaneConfig, PitchAutoResetSpeed),
      TV_FIELD(GlobalPlaneConfig, RollAutoResetSpeed),
  };
  return fields;
}

#undef TV_FIELD

}  // namespace tv
