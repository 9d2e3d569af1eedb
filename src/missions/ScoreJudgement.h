#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace tv {

// How the aircraft was handled during a mission, and the pilot report a win turns it into: a
// score in 0..1 and the passengers' comments.
class ScoreJudgement : public Component {
 public:
  static inline ScoreJudgement* Instance = nullptr;

  float TurnWithoutSeatbelt = 0;
  float NoTurnWithSeatbelt = 0;
  float TimeComUsed = 0;
  bool DidHitGroundNoWheels = false;
  float TotalGroundScrapeTime = 0;
  float TotalLowFlightTime = 0;
  float TotalDangerousNearTerrain = 0;
  float HardestLandingPressure = 0;
  float PlaneDamage = 1;
  std::vector<std::string> PassengerFeedback;
  float TimeWithLandingGearLoweredMaxSpeed = 0;
  float TimeInLevel = 0;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnFrame() override;

  void ResetAllValues();
  float GeneratePilotReport();

  // One frame of the flight as the scoring sees it (what OnFrame reads from the flight).
  struct FrameInputs {
    float Dt = 0;
    bool Paused = false;
    float GroundHitForce = 0, GroundHitForceForGroundCrash = 0;
    float SpeedFraction = 0;  // speed / MaxSpeed
    float Pitch = 0, Roll = 0;
    bool LowAltitudeAlert = false, TerrainAlert = false;
    bool OnGround = false, GearDown = true, InLandingZone = false, Seatbelt = false, Coms = false;
  };
  void Accumulate(const FrameInputs& in);

  // The report's parts; each returns the penalty and adds its comment when it makes one. `k`
  // is the wording (1..3) drawn for the criterion.
  static float LowFlightPenalty(float t, int k, std::vector<std::string>& comments);
  static float TerrainPenalty(float t, int k, std::vector<std::string>& comments);
  static float DamagePenalty(float d, std::vector<std::string>& comments);
  static float GearSpeedPenalty(float t, std::vector<std::string>& comments);

 private:
  bool loggedNoCrashForce_ = false;
};

}  // namespace tv
