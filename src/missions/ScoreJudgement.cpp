/*
 * Gathers flying mistakes during a flight and turns them into a score from 0 to 1 with passenger
 * comments. OnFrame reads the flight state into a FrameInputs, and Accumulate adds it to the
 * running timers and the damage value. GeneratePilotReport then subtracts the penalties and
 * appends the wordings to PassengerFeedback. ResetAllValues has to run before each flight, since
 * the report clears neither the old comments nor the totals.
 */
#include "missions/ScoreJudgement.h"

#include <array>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
// A criterion's bands: up to `Upper` (inclusive) costs `Penalty`, with three wordings.
struct Band {
  // Bands are tried from the top and the first whose Upper reaches the value wins, so a table must
  // list them in rising order.
  float Upper;
  float Penalty;
  std::array<const char*, 3> Words;
};

// Bound for the last band of a table, far above a flight time in seconds, so that a long time
// still finds a band.
constexpr float kOpen = 1e30f;

const Band kLowFlight[] = {
    {5, 0, {"[FFFFFF]Great flight![-]", "[FFFFFF]Nice flight[-]", "[FFFFFF]Good piloting.[-]"}},
    {10,
     0.05f,
     {"[FFFFFF]The pilot needs to be careful of flying too low in future![-]",
      "[FFFFFF]The plane dipped a little low, it got pretty scary.[-]",
      "[FFFFFF]Pilot needs to be careful of their altitude, dipped a little too low.[-]"}},
    {20,
     0.1f,
     {"[FFFFFF]The pilot flew way too low![-]", "[FFFFFF]Pilot was flying too low for a lot of the flight![-]",
      "[FFFFFF]Pilot was pretty dangerous flying at extremely low altitude.[-]"}},
    {kOpen,
     0.15f,
     {"[FFFFFF]Constant low flying.. This pilot is not safe to fly a plane![-]",
      "[FFFFFF]Very dangerous piloting! The plane was at a low altitude constantly![-]",
      "[FFFFFF]Constant low altitude, the pilot should fly the plane a lot higher![-]"}},
};

const Band kTerrain[] = {
    {10,
     0,
     {"[FFFFFF]Enjoyable flight![-]", "[FFFFFF]Took good care of keeping clear of terrain.[-]",
      "[FFFFFF]Great piloting.[-]"}},
    {20,
     0.15f,
     {"[FFFFFF]Pilot flew a little too close to the terrain a few times..[-]",
      "[FFFFFF]Pilot flew the plane pretty close to the terrain.[-]",
      "[FFFFFF]Pilot needs to keep the plane clear of terrain.[-]"}},
    {40,
     0.2f,
     {"[FFFFFF]The pilot is not fit to fly! Almost crashed the plane several times during the flight![-]",
      "[FFFFFF]Dangerous pilot! Flew way too close to terrain risking a crash![-]",
      "[FFFFFF]Flew extremely close to the ground![-]"}},
    {kOpen,
     0.25f,
     {"[FFFFFF]Extremely unsafe piloting! Constantly flying us near or toward terrain throughout the flight![-]",
      "[FFFFFF]Very dangerous piloting! Flew extremely close to terrain and almost crashed several times![-]",
      "[FFFFFF]Not fit to pilot this plane, almost crashed several times![-]"}},
};

// GeneratePilotReport draws an index with the bounds 0 and 5, which have to change together with
// the number of entries here.
const char* const kNoWheels[] = {
    "[FF8800]What was the pilot thinking?!? Landed without lowering the landing gear![-]",
    "[FF8800]Extremely dangerous! The pilot landed the plane without lowering the landing gear![-]",
    "[FF8800]The pilot didn't lower the landing gear when landing![-]",
    "[FF8800]Insane pilot! They landed the plane without lowering the landing gear!![-]",
    "[FF8800]Why did the pilot land the plane without lowering the landing gear?!?[-]",
};

// Time t picks the band and k, held to 1 to 3, its wording: in kLowFlight 5 seconds still costs
// nothing, while 5.1 costs 0.05. The 0 at the end is for a value that no band takes, such as NaN,
// and adds no comment.
template <size_t N>
float FromBands(const Band (&bands)[N], float t, int k, std::vector<std::string>& comments) {
  const size_t word = static_cast<size_t>(Mathf::Clamp(k, 1, 3) - 1);
  for (const Band& b : bands)
    if (t <= b.Upper) {
      comments.emplace_back(b.Words[word]);
      return b.Penalty;
    }
  return 0;
}
}  // namespace

void ScoreJudgement::ResetAllValues() {
  TurnWithoutSeatbelt = NoTurnWithSeatbelt = TimeComUsed = 0;
  DidHitGroundNoWheels = false;
  TotalGroundScrapeTime = TotalLowFlightTime = TotalDangerousNearTerrain = HardestLandingPressure = 0;
  // 1 stands for an undamaged plane; hard contacts and scraping lower it from there.
  PlaneDamage = 1;
  PassengerFeedback.clear();
  TimeWithLandingGearLoweredMaxSpeed = 0;
  TimeInLevel = 0;
}

void ScoreJudgement::OnFrame() {
  FlightManager* fm = FlightManager::Instance;
  // Tested before the error checks so that a missing manager outside a flight is not reported.
  if (!FlightManager::IsIngame()) return;
  TV_ERR_FAIL_COND_MSG(!fm, "ScoreJudgement: no FlightManager");
  FlightHandler* fh = fm->CurrentFlightHandler();
  TV_ERR_FAIL_COND_MSG(!fh, "ScoreJudgement: the flight has no FlightHandler for the current aircraft");
  const float maxSpeed = fm->GetActivePlaneConfig().MaxSpeed;
  // Accumulate compares pitch and roll with ranges around 0, so the angles have to be signed: a
  // roll of 350 degrees must arrive as -10.
  FrameInputs in{
      .Dt = Time::DeltaTime(),
      .Paused = GameManager::Instance && GameManager::Instance->IsPaused,
      .GroundHitForce = fm->GroundHitForce,
      .GroundHitForceForGroundCrash = fm->PlaneSettings.GroundHitForceForGroundCrash,
      .SpeedFraction = maxSpeed > 0 ? fh->PlaneSpeed / maxSpeed : 0,
      .Pitch = FlightManager::GetFixedDegrees(fh->GetPitchDegrees()),
      .Roll = FlightManager::GetFixedDegrees(fh->GetRollDegrees()),
      .LowAltitudeAlert = fh->IsLowAltitudeAlertActive,
      .TerrainAlert = fh->IsTerrainHitAlertActive,
      .OnGround = fm->IsOnGround,
      .GearDown = fm->IsLandingGearDown,
      .InLandingZone = fm->IsInLandingZone,
      .Seatbelt = fm->IsSeatbeltActive,
      .Coms = fm->IsComsActive,
  };
  Accumulate(in);
}

void ScoreJudgement::Accumulate(const FrameInputs& in) {
  if (!in.Paused) {
    TimeInLevel += in.Dt;
    // Contacts in the first 5 seconds of level time are ignored. After that, a force of 10000
    // against a crash force of 20000 takes off 0.0025 per call with the gear down and five times
    // that, 0.0125, with it up.
    if (in.GroundHitForce >= 8500 && TimeInLevel >= 5 && in.OnGround) {
      if (in.GroundHitForceForGroundCrash > 0)
        PlaneDamage += (in.GroundHitForce / in.GroundHitForceForGroundCrash) * -0.005f * (in.GearDown ? 1.0f : 5.0f);
      else if (!loggedNoCrashForce_) {
        // Not touched by ResetAllValues, so the warning does not repeat every frame or flight.
        loggedNoCrashForce_ = true;
        Log::Warning("ScoreJudgement: GroundHitForceForGroundCrash is 0; hard contacts are not scored");
      }
    }
    // Scraping along without gear costs more the faster the plane goes: half of top speed takes
    // off 0.005 per call. The flag for a landing without wheels needs the landing zone as well.
    if (!in.GearDown && in.OnGround) {
      PlaneDamage += in.SpeedFraction * -0.01f;
      if (in.InLandingZone) DidHitGroundNoWheels = true;
    }
    if (in.SpeedFraction >= 0.6f && in.GearDown && !in.OnGround) TimeWithLandingGearLoweredMaxSpeed += in.Dt;
  }
  if (in.Seatbelt) {
    // With the belt on, being near level in either axis is enough; without it, roll must reach 20
    // degrees or pitch 10, so gentler attitudes add to neither timer.
    if ((in.Roll >= -5 && in.Roll <= 5) || (in.Pitch >= -2 && in.Pitch <= 2)) NoTurnWithSeatbelt += in.Dt;
  } else if (in.Roll >= 20 || in.Roll <= -20 || in.Pitch >= 10 || in.Pitch <= -10) {
    TurnWithoutSeatbelt += in.Dt;
  }
  if (in.LowAltitudeAlert) TotalLowFlightTime += in.Dt;
  if (in.TerrainAlert) TotalDangerousNearTerrain += in.Dt;
  if (in.Coms) TimeComUsed += in.Dt;
}

float ScoreJudgement::LowFlightPenalty(float t, int k, std::vector<std::string>& comments) {
  return FromBands(kLowFlight, t, k, comments);
}

float ScoreJudgement::TerrainPenalty(float t, int k, std::vector<std::string>& comments) {
  return FromBands(kTerrain, t, k, comments);
}

// A higher value is better here, so the steps fall from the top and the first one reached decides:
// 0.72 costs 0.1. Values under 0.25, negative ones included, drop through to the full 0.2.
float ScoreJudgement::DamagePenalty(float d, std::vector<std::string>& comments) {
  struct Step {
    float AtLeast, Penalty;
    const char* Comment;
  };
  static const Step steps[] = {
      {0.9f, 0, "[FFFFFF]The pilot did a great job of landing the plane smoothly![-]"},
      {0.7f, 0.1f,
       "[FFFFFF]The landing was a little bumpy, the pilot should be more careful not to damage the plane![-]"},
      {0.5f, 0.14f,
       "[FFFFFF]The plane is pretty damaged, the pilot needs to be gentle with landing the plane and remember to "
       "lower the landing gear..[-]"},
      {0.25f, 0.18f, "[FFFFFF]The plane is in need of serious repair, the pilot damaged the plane while landing![-]"},
  };
  for (const Step& s : steps)
    if (d >= s.AtLeast) {
      comments.emplace_back(s.Comment);
      return s.Penalty;
    }
  comments.emplace_back("[FFFFFF]The pilot was insane! The plane was wrecked from the terrible landing![-]");
  return 0.2f;
}

// The longest time is tested first, so 12 seconds costs 0.15; under 5 seconds there is neither a
// penalty nor a comment.
float ScoreJudgement::GearSpeedPenalty(float t, std::vector<std::string>& comments) {
  struct Step {
    float AtLeast, Penalty;
    const char* Comment;
  };
  static const Step steps[] = {
      {30, 0.25f, "[FFFFFF]The plane should never reach high speeds with the landing gear still lowered![-]"},
      {20, 0.2f, "[FFFFFF]The landing gear was not raised before reaching high speeds![-]"},
      {10, 0.15f, "[FFFFFF]Landing gear should have been raised before reaching high speeds![-]"},
      {5, 0.1f, "[FFFFFF]Pilot was briefly flying at high speeds with the landing gear still lowered![-]"},
  };
  for (const Step& s : steps)
    if (t >= s.AtLeast) {
      comments.emplace_back(s.Comment);
      return s.Penalty;
    }
  return 0;
}

float ScoreJudgement::GeneratePilotReport() {
  Random& random = Random::Shared();
  float score = 1;
  if (DidHitGroundNoWheels) {
    score = 0.7f;
    PassengerFeedback.emplace_back(kNoWheels[random.Range(0, 5)]);
  }
  score -= LowFlightPenalty(TotalLowFlightTime, random.Range(1, 4), PassengerFeedback);
  score -= TerrainPenalty(TotalDangerousNearTerrain, random.Range(1, 4), PassengerFeedback);
  score -= DamagePenalty(PlaneDamage, PassengerFeedback);
  const PlaneManager* planes = PlaneManager::Instance;
  const PlaneInternalData* plane = planes ? planes->GetPlaneData(planes->CurrentPlane) : nullptr;
  // The gear criterion is left out for a plane without landing gear and also when no plane data is
  // found.
  if (plane && plane->HasLandingGear) score -= GearSpeedPenalty(TimeWithLandingGearLoweredMaxSpeed, PassengerFeedback);
  // Penalties can outweigh the score: 0.7 - 0.15 - 0.25 - 0.2 - 0.25 is -0.15, which becomes 0.
  return Mathf::Clamp01(score);
}

}  // namespace tv
