#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "content/aircraft/AircraftBuilder.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "support/flight/FlightWorld.h"
#include "ui/SoundManager.h"

using namespace tv;

namespace {
using S = SoundManager::SoundList;

// The test world with a sound manager whose every sound has a silent clip, so the alerts'
// sounds can be seen starting and stopping.
struct AlertWorld {
  // The airliner: its gear folds, so the pull-up warning can sound over land.
  explicit AlertWorld(int planeId = 5) : w(planeId) {
    Scene& scene = w.GetEngine().GetScene();
    sounds = scene.CreateObject("SoundManager")->AddComponent<SoundManager>();
    auto clip = AudioClip::FromSamples("quiet", std::vector<float>(4800, 0.0f), 1, 48000);
    for (int i = 0; i < SoundManager::SoundCount; ++i) {
      auto* src = scene.CreateObject("Sound")->AddComponent<AudioSource>();
      src->SetClip(clip);
      sounds->SourceList.emplace_back(src);
    }
    w.StartFlight();
    w.Step(2);
  }

  // Holds the aircraft level at `height` above the ground (sinking `drop` units a frame), flying
  // forward at `speedRatio` of its top speed, for one frame.
  void Hold(float speedRatio, float drop = 0) {
    Rigidbody& body = w.Body();
    const float frame = FlightWorld::FrameTime;
    height -= drop;
    const Vector3 p(0, height, 0);
    body.SetRotation(Quaternion::Identity());
    body.SetAngularVelocity(Vector3::Zero());
    // The physics step moves the body by one frame's velocity: it ends the frame where it was put.
    body.SetPosition(p - Vector3(0, -drop, speedRatio * w.Config().MaxSpeed * frame));
    body.SetVelocity(Vector3(0, -drop / frame, speedRatio * w.Config().MaxSpeed));
    w.Step(1);
  }
  // Holds until `active` turns true: the seconds from the first frame that `clock` counted to
  // the frame the alert started, or none within `limit` seconds.
  template <class Pred, class Clock>
  std::optional<double> HoldUntil(Pred active, Clock clock, float speedRatio, float drop, float limit) {
    const double start = w.Seconds();
    std::optional<double> counting;
    while (w.Seconds() - start < limit) {
      Hold(speedRatio, drop);
      if (!counting && clock() > 0) counting = w.Seconds() - FlightWorld::FrameTime;
      if (active()) return w.Seconds() - counting.value_or(start);
    }
    return std::nullopt;
  }
  void HoldFor(float seconds, float speedRatio, float drop = 0) {
    const double start = w.Seconds();
    while (w.Seconds() - start < seconds) Hold(speedRatio, drop);
  }
  // Settles at the height that gives an altimeter reading (four times the height of the wheels
  // above the ground).
  void FlyAtAltimeter(int reading, float speedRatio) {
    height = reading / 4.0f;
    HoldFor(0.2f, speedRatio);
    height += reading / 4.0f - w.FM().Altitude;
    HoldFor(0.5f, speedRatio);
  }
  bool Playing(S s) const { return sounds->IsSoundPlaying(s); }

  FlightWorld w;
  SoundManager* sounds = nullptr;
  float height = 0;
};

void PrintAlert(const char* name, double seconds, const char* sound) {
  std::printf("alert %s: started_after=%.2f sound=%s\n", name, seconds, sound);
}
}  // namespace

// Low and slow with the gear up asks the pilot to pull up after 3 s; the gear down over land
// keeps it quiet, over water it does not.
TEST(AltitudeAlerts, LowAltitudeByAltimeterGearAndWater) {
  struct Case {
    const char* name;
    int altimeter;
    bool gearUp;
    bool overWater;
    bool sounds;
  } cases[] = {
      {"gear down over land", 80, false, false, false},
      {"gear up over land", 80, true, false, true},
      {"gear up just above the band", 120, true, false, false},
      {"gear down over water", 80, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlertWorld a;
    a.FlyAtAltimeter(c.altimeter, 0.5f);
    ASSERT_NEAR(a.w.FM().GetPublicAltitude(), c.altimeter, 1);
    ASSERT_TRUE(a.w.FM().IsLandingGearDown);
    Log::Capture log;
    if (c.gearUp) a.w.PressGearButton();
    if (c.overWater) a.w.Ground().SetTag("Water");
    // Counted from the moment the aircraft first counts as low.
    auto started = a.HoldUntil([&] { return a.w.Plane().IsLowAltitudeAlertActive; },
                               [&] { return a.w.Plane().LowAltitudeTime; }, 0.5f, 0, 6);
    EXPECT_EQ(started.has_value(), c.sounds);
    EXPECT_EQ(a.Playing(S::PullUpWarn), c.sounds);
    EXPECT_EQ(log.Contains(LogType::Warning, "海拔过低! (拉起或放下起落架)"), c.sounds);
    if (!started) continue;
    EXPECT_NEAR(*started, 3.0, FlightWorld::FrameTime * 1.01);
    if (!c.overWater) PrintAlert("low_altitude", *started, "PullUpWarn");
    // Climbing out stops it as soon as the altimeter has read the new height.
    a.height += 50;
    a.Hold(0.5f);
    a.Hold(0.5f);
    EXPECT_FALSE(a.w.Plane().IsLowAltitudeAlertActive);
    EXPECT_FALSE(a.Playing(S::PullUpWarn));
  }
}

// A wall ahead raises the terrain warning after a second of seeing it, when fast enough, within
// reach, and not within the cooldown of the last warning; it stops in the frame the wall goes.
TEST(AltitudeAlerts, TerrainAheadBySpeedDistanceAndCooldown) {
  struct Case {
    const char* name;
    float wallAhead;
    float speedRatio;
    bool lowAlertFirst;  // a pull-up warning 2 s before the wall shows up
    std::optional<double> startsAfter;
  } cases[] = {
      {"wall 1000 ahead at half speed", 1000, 0.5f, false, 1.0},
      {"too slow to warn", 1000, 0.25f, false, std::nullopt},
      {"wall out of reach", 1700, 0.5f, false, std::nullopt},
      {"within the cooldown of a pull-up warning", 1000, 0.5f, true, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlertWorld a;
    Scene& scene = a.w.GetEngine().GetScene();
    GameObject* wall = scene.CreateObject("Mountain wall");
    wall->SetLayer(AircraftBuilder::GroundLayer());
    wall->GetTransform().SetPosition({0, 500, c.wallAhead + 50});
    wall->AddComponent<BoxCollider>(Vector3(2000, 1000, 100));
    wall->SetActive(false);
    a.height = 300;
    if (c.lowAlertFirst) {
      a.height = 15;
      a.w.PressGearButton();
      ASSERT_TRUE(a.HoldUntil([&] { return a.w.Plane().IsLowAltitudeAlertActive; },
                              [&] { return a.w.Plane().LowAltitudeTime; }, 0.5f, 0, 4));
      a.height = 300;
      a.HoldFor(2, c.speedRatio);
      ASSERT_FALSE(a.w.Plane().IsLowAltitudeAlertActive);
    } else {
      a.HoldFor(1, c.speedRatio);
    }
    Log::Capture log;
    wall->SetActive(true);
    auto started = a.HoldUntil([&] { return a.w.Plane().IsTerrainHitAlertActive; },
                               [&] { return a.w.Plane().TerrainWarnTime; }, c.speedRatio, 0, 5);
    ASSERT_EQ(started.has_value(), c.startsAfter.has_value());
    EXPECT_EQ(log.Contains(LogType::Warning, "地形碰撞警告！ 拉开避免碰撞!"), started.has_value());
    if (!started) {
      EXPECT_FALSE(a.Playing(S::TerrainWarn));
      continue;
    }
    EXPECT_NEAR(*started, *c.startsAfter, FlightWorld::FrameTime * 1.01);
    EXPECT_TRUE(a.Playing(S::TerrainWarn));
    if (!c.lowAlertFirst) PrintAlert("terrain", *started, "TerrainWarn");
    wall->SetActive(false);
    a.Hold(c.speedRatio);
    EXPECT_FALSE(a.w.Plane().IsTerrainHitAlertActive);
    EXPECT_FALSE(a.Playing(S::TerrainWarn));
  }
}

// Losing a unit or more a frame below 2000 on the altimeter sounds the alarm after a second;
// the second dive of a flight sounds it at once.
TEST(AltitudeAlerts, RapidDescentByRateAndHeight) {
  struct Case {
    const char* name;
    float height;
    float dropPerFrame;
    bool sounds;
  } cases[] = {
      {"1.2 units a frame at 300", 300, 1.2f, true},
      {"0.9 units a frame at 300", 300, 0.9f, false},
      {"1.2 units a frame above 2000 on the altimeter", 700, 1.2f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlertWorld a;
    a.height = c.height;
    a.HoldFor(1, 0.5f);
    Log::Capture log;
    auto started = a.HoldUntil([&] { return a.w.Plane().IsLosingAltitudeAlertActive; },
                               [&] { return a.w.Plane().LosingAltitudeWarnTime; }, 0.5f, c.dropPerFrame, 3);
    ASSERT_EQ(started.has_value(), c.sounds);
    EXPECT_EQ(log.Contains(LogType::Warning, "高度迅速下降!"), c.sounds);
    EXPECT_EQ(a.Playing(S::Alarm1), c.sounds);
    if (!started) continue;
    EXPECT_NEAR(*started, 1.0, FlightWorld::FrameTime * 1.01);
    PrintAlert("descent", *started, "Alarm1");
    ASSERT_FALSE(a.sounds->SourceList[static_cast<size_t>(S::Alarm1)]->Loop()) << "the alarm is given once";
    a.HoldFor(0.5f, 0.5f);
    EXPECT_FALSE(a.w.Plane().IsLosingAltitudeAlertActive);
    EXPECT_FALSE(a.Playing(S::Alarm1));
    // The second of descent already built up is kept: the next dive sounds in its second frame.
    const double diveStart = a.w.Seconds();
    ASSERT_TRUE(a.HoldUntil([&] { return a.w.Plane().IsLosingAltitudeAlertActive; }, [] { return 1.0f; }, 0.5f,
                            c.dropPerFrame, 1));
    // The height lost shows in the frame after the one that lost it.
    EXPECT_LE(a.w.Seconds() - diveStart, 2 * FlightWorld::FrameTime + 1e-6);
  }
}

// A reset of the aircraft silences every alert and clears their clocks.
TEST(AltitudeAlerts, ResetClearsTheAlertsAndTheirSounds) {
  AlertWorld a;
  a.height = 15;
  a.w.PressGearButton();
  ASSERT_TRUE(a.HoldUntil([&] { return a.w.Plane().IsLowAltitudeAlertActive; },
                          [&] { return a.w.Plane().LowAltitudeTime; }, 0.5f, 0, 4));
  ASSERT_TRUE(a.Playing(S::PullUpWarn));
  a.w.FM().ResetPlane();
  EXPECT_FALSE(a.w.Plane().IsLowAltitudeAlertActive);
  EXPECT_EQ(a.w.Plane().LowAltitudeTime, 0);
  EXPECT_EQ(a.w.Plane().AlertCooldown, 0);
  EXPECT_FALSE(a.Playing(S::PullUpWarn));
}
