/*
 * Checks that the cockpit read-outs turn the state of a flight into the right text, bar value,
 * angle or position. The formatting functions are called directly with numbers, while the
 * components sit in a scene and are read back after Step. Cockpit builds that scene, and its Fly
 * starts a flight and holds the aircraft in a chosen pose, so expected values follow from the pose
 * or from FlightManager. Tests then release the body, change the level state or select an aircraft
 * that does not exist.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "support/flight/FlightWorld.h"
#include "views/AltimeterHandler.h"
#include "views/ArrowPointer.h"
#include "views/DigitalCompassHandler.h"
#include "views/DisplayAlt.h"
#include "views/DisplayCurrentAngle.h"
#include "views/DisplayCurrentTime.h"
#include "views/DisplaySpeed.h"
#include "views/HudCheck.h"
#include "views/RotateToCurrentAngle.h"
#include "views/SpeedometerHandler.h"
#include "world/SkyboxManager.h"

using namespace tv;

namespace {
using D = DisplaySpeed::SpeedLabelDigit;

// The shorter way round between two angles, from 0 to 180. For 350 and 10, 340 + 180 = 520 wraps
// to 160, and 160 - 180 = -20 gives 20. Without it, 354 and -6 would count as different.
float AngleGap(float a, float b) { return std::fabs(Mathf::Repeat(a - b + 180, 360) - 180); }

// The flat test world flying, with one of each read-out on labels of their own.
struct Cockpit {
  FlightWorld world;
  Label *digits[3] = {}, *alt = nullptr, *altimeterLabel = nullptr, *speedLabel = nullptr, *pitch = nullptr;
  ProgressBar *altimeterBar = nullptr, *speedBar = nullptr;
  SpeedometerHandler* speedo = nullptr;
  GameObject* needle = nullptr;
  GameObject* strip = nullptr;
  ArrowPointer* arrow = nullptr;

  Cockpit() {
    Scene& s = world.GetEngine().GetScene();
    auto label = [&](const char* name) { return s.CreateObject(name)->AddComponent<Label>(); };
    for (int i = 0; i < 3; ++i) {
      digits[i] = label("Digit");
      // Added after the label, because a DisplaySpeed on an object without one removes that
      // object.
      auto* d = digits[i]->GetGameObject().AddComponent<DisplaySpeed>();
      d->SelfDigit = static_cast<D>(i);
    }
    alt = label("Alt");
    alt->GetGameObject().AddComponent<DisplayAlt>();
    pitch = label("Pitch");
    pitch->GetGameObject().AddComponent<DisplayCurrentXAngle>();
    auto* altimeter = s.CreateObject("Altimeter")->AddComponent<AltimeterHandler>();
    altimeterBar = s.CreateObject("Altimeter Bar")->AddComponent<ProgressBar>();
    altimeter->SelfProgressBar = altimeterBar;
    altimeter->AltitudeLabel = altimeterLabel = label("Altimeter Label");
    speedo = s.CreateObject("Speedometer")->AddComponent<SpeedometerHandler>();
    speedBar = s.CreateObject("Speed Bar")->AddComponent<ProgressBar>();
    speedo->SelfProgressBar = speedBar;
    speedo->SpeedLabel = speedLabel = label("Speed Label");
    needle = s.CreateObject("Needle");
    needle->AddComponent<RotateToCurrentXAngle>();
    strip = s.CreateObject("Strip");
    strip->GetTransform().SetLocalPosition({0, 3, 0});
    strip->AddComponent<DigitalCompassHandler>();
    arrow = s.CreateObject("Arrow")->AddComponent<ArrowPointer>();
    LevelManager::Instance->Levels.resize(8);
  }
  // The pose is set after StartFlight so that the start cannot overwrite it. Transform and body
  // are both turned, so neither keeps an old rotation. It may be called again in the same world.
  void Fly(Vector3 at, float heading, float pitchDeg = 0) {
    world.StartFlight(at);
    world.Body().SetIsKinematic(true);  // held in place: the read-outs, not the flight, are tested
    world.Plane().GetTransform().SetRotation(Quaternion::Euler(pitchDeg, heading, 0));
    world.Body().SetRotation(Quaternion::Euler(pitchDeg, heading, 0));
    world.Step(2);
  }
  std::string Digits() const { return digits[0]->Text() + digits[1]->Text() + digits[2]->Text(); }
};
}  // namespace

TEST(Instruments, SpeedDigitsClockAltitudeAndCompassTexts) {
  struct Speed {
    float speed;
    const char* digits;
  };
  // The speed is rounded, filled with zeros to three places and cut to its first three characters,
  // so 1234 loses its last digit and the minus sign of -5 uses up a place. Halves go to the even
  // number: 2.5 gives 002, 3.5 gives 004.
  for (const Speed& c : {Speed{7, "007"}, Speed{1234, "123"}, Speed{-5, "0-5"}, Speed{2.5f, "002"}, Speed{3.5f, "004"},
                         Speed{0, "000"}, Speed{99.4f, "099"}}) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(DisplaySpeed::DigitText(c.speed, D::First) + DisplaySpeed::DigitText(c.speed, D::Second) +
                  DisplaySpeed::DigitText(c.speed, D::Third),
              c.digits);
  }
  EXPECT_EQ(DisplayCurrentTime::ClockText(9.5f), "9:30");
  EXPECT_EQ(DisplayCurrentTime::ClockText(13.05f), "13:03");
  EXPECT_EQ(DisplayCurrentTime::ClockText(0), "0:00");
  EXPECT_EQ(DisplayCurrentTime::ClockText(23.99f), "23:59");
  EXPECT_EQ(AltimeterHandler::AltitudeText(1234), "1,234 英尺");
  EXPECT_EQ(AltimeterHandler::AltitudeText(999.6f), "1,000 英尺");
  EXPECT_EQ(AltimeterHandler::AltitudeText(0), "0 英尺");
  EXPECT_EQ(DisplayCurrentXAngle::AngleText(-12.4f), "-12°");
  struct Heading {
    float yaw, x;
  };
  for (const Heading& h : {Heading{0, 747}, Heading{180, 0}, Heading{360, -747}, Heading{90, 373.5f}})
    EXPECT_FLOAT_EQ(DigitalCompassHandler::StripX(h.yaw), h.x) << h.yaw;
}

TEST(Instruments, ReadTheFlightWhileItIsFlown) {
  Cockpit c;
  c.Fly({0, 300, 0}, 90, -10);
  FlightManager& fm = c.world.FM();
  EXPECT_FALSE(fm.IsOnGround);
  EXPECT_EQ(c.alt->Text(), std::to_string(fm.GetPublicAltitude()) + " FT");
  EXPECT_EQ(c.altimeterLabel->Text(), AltimeterHandler::AltitudeText(fm.Altitude));
  // The bar runs backwards: 1 at zero altitude, 0.75 at 1000, and 0 from 4000 up.
  EXPECT_NEAR(c.altimeterBar->Value(), Mathf::Clamp01(1 - fm.Altitude / 4000), 1e-4f);
  EXPECT_EQ(c.pitch->Text(), "-10°");
  // The pitch is subtracted from -16, so -10 gives -6.
  EXPECT_LT(AngleGap(c.needle->GetTransform().LocalEulerAngles().z, -16 + 10), 0.01f);
  EXPECT_NEAR(c.strip->GetTransform().LocalPosition().x, DigitalCompassHandler::StripX(90), 0.01f);
  EXPECT_FLOAT_EQ(c.strip->GetTransform().LocalPosition().y, 3) << "the strip keeps its height";
  EXPECT_TRUE(HudCheck::ReadoutMismatches(c.world.GetEngine().GetScene()).empty());

  // On the ground.
  c.Fly({0, 1.5f, 0}, 0);
  c.world.Body().SetIsKinematic(false);
  c.world.Step(60);
  EXPECT_TRUE(fm.IsOnGround);
  EXPECT_EQ(c.alt->Text(), "GROUNDED");
}

TEST(Instruments, TheClockShowsTheSkysHourOfTheSameFrame) {
  Cockpit c;
  Scene& s = c.world.GetEngine().GetScene();
  // The clock made before the sky, so the sky's frame work comes after the clock's.
  Label* clock = s.CreateObject("Clock")->AddComponent<Label>();
  clock->GetGameObject().AddComponent<DisplayCurrentTime>();
  SkyboxManager* sky = s.CreateObject("Sky")->AddComponent<SkyboxManager>();
  c.Fly({0, 300, 0}, 0);
  // A tenth of a minute before ten, so the run crosses a full hour and the hour and minutes have
  // to change together.
  sky->SetTime(9 + 59.9f / 60);
  // Counts the changes, since a clock and a sky that both stood still would agree in every frame.
  int minuteChanges = 0;
  std::string last = clock->Text();
  for (int frame = 0; frame < 120; ++frame) {
    c.world.Step(1);
    ASSERT_EQ(clock->Text(), DisplayCurrentTime::ClockText(sky->TimeOfDay)) << "frame " << frame;
    minuteChanges += clock->Text() != last;
    last = clock->Text();
  }
  EXPECT_GT(minuteChanges, 2) << "the clock ran";
  EXPECT_TRUE(HudCheck::ReadoutMismatches(s).empty());
}

TEST(Instruments, TheSpeedometerReadsZeroAfterACrashWhileItsBarFollows) {
  Cockpit c;
  c.Fly({0, 300, 0}, 0);
  c.world.Body().SetIsKinematic(false);
  c.world.Body().SetVelocity({0, 0, 200});
  c.world.Step(1);
  // Taken after one step, while the displayed speed is still climbing towards the real one. That
  // leaves it room to rise after the crash, when the label drops to 0.
  const float before = c.speedo->CurLerpSpeed;
  EXPECT_GT(before, 0);
  EXPECT_EQ(c.speedLabel->Text(), std::to_string(static_cast<int>(before)));
  c.world.FM().IsCrashed = true;
  c.world.Step(1);
  EXPECT_EQ(c.speedLabel->Text(), "0");
  EXPECT_GT(c.speedo->CurLerpSpeed, before);
  // At a displayed speed of 135 the bar stands at 1 - 135 / 675 = 0.8.
  EXPECT_NEAR(c.speedBar->Value(), 1 - c.speedo->CurLerpSpeed / 675, 1e-4f);
}

// The arrow turns by the destination's bearing from the nose, and hides (still turning) on free
// flights.
TEST(Instruments, TheArrowPointsAtTheDestination) {
  struct Case {
    Vector3 target;
    float z;
  };
  // The nose points along +z, so a target at x = 5000 lies 90 degrees to the right. Right turns
  // are negative z angles, hence -90.
  const Case cases[] = {{{0, 300, 5000}, 0}, {{5000, 300, 0}, -90}, {{-5000, 300, 0}, 90}, {{0, 300, -5000}, 180}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.target.x << ", " << k.target.z);
    Cockpit c;
    Sprite* sprite = c.arrow->GetGameObject().AddComponent<Sprite>();
    c.arrow->SelfSprite = sprite;
    c.Fly({0, 300, 0}, 0);
    c.world.FM().CurrentTargetDestination = k.target;
    c.world.Step(1);
    EXPECT_LT(AngleGap(c.arrow->GetTransform().LocalEulerAngles().z, k.z), 0.1f);
    EXPECT_TRUE(sprite->Enabled());
    LevelManager::Instance->SetActiveLevelID(4);  // the first page's free flight
    // In three of the four rows this differs from the first target, so the hidden arrow has to
    // turn to reach -90.
    c.world.FM().CurrentTargetDestination = {5000, 300, 0};
    c.world.Step(1);
    EXPECT_FALSE(sprite->Enabled());
    EXPECT_LT(AngleGap(c.arrow->GetTransform().LocalEulerAngles().z, -90), 0.1f);
  }
}

TEST(Instruments, NothingMovesOutsideAFlightOrWithoutAnAircraft) {
  Cockpit c;
  // Heading 45 puts the strip at 747 * 0.75 = 560.25, so a strip sent back to 0 would be noticed.
  c.Fly({0, 300, 0}, 45);
  const std::string digits = c.Digits();
  const Vector3 strip = c.strip->GetTransform().LocalPosition();
  LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Menu);
  c.world.Plane().PlaneSpeed = 321;
  c.world.Step(2);
  EXPECT_EQ(c.Digits(), digits);
  LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
  PlaneManager::Instance->CurrentPlane = 99;  // beyond the roster: skip, keep what is shown
  c.world.Step(2);
  EXPECT_EQ(c.Digits(), digits);
  EXPECT_EQ(c.strip->GetTransform().LocalPosition(), strip);
}

TEST(Instruments, ASpeedDigitOrAltitudeWithoutALabelGoesAway) {
  FlightWorld world;
  // Keeps the expected warnings out of the output while the capture still gets them. The checks
  // are EXPECTs, so a failure does not skip the line that turns the echo back on.
  Log::SetEcho(false);
  Log::Capture capture;
  Scene& s = world.GetEngine().GetScene();
  s.CreateObject("Bare Digit")->AddComponent<DisplaySpeed>();
  s.CreateObject("Bare Alt")->AddComponent<DisplayAlt>();
  world.Step(1);
  // The lookup covers inactive objects too, so nullptr means the object is gone and not just
  // hidden.
  EXPECT_EQ(s.FindIncludingInactive("Bare Digit"), nullptr);
  EXPECT_EQ(s.FindIncludingInactive("Bare Alt"), nullptr);
  EXPECT_TRUE(capture.Contains(LogType::Warning, "label for the altitude display is missing"));
  Log::SetEcho(true);
}
