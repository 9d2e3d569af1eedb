/*
 * Flies whole aircraft through a FlightWorld, which holds the scene, the ground and the roster,
 * and checks what the flight code does over many frames. A test sets up the level, effects or
 * tags, calls StartFlight, works the buttons, levers and stick, then uses Step to advance frames
 * of 0.02 s before looking at the state. The FlightController tests cover the aircraft itself;
 * most FlightOwners tests add a MissionOwners, which supplies the map, camera, sounds, water and
 * cargo that the flight reports to. Managers are reached through static Instance pointers, so
 * level and plane ids must be set before the call that reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/aircraft/AircraftBuilder.h"
#include "missions/JeepDropManager.h"
#include "missions/WaterSprayerManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "ui/RespawnButtonManager.h"
#include "ui/SoundManager.h"
#include "views/CameraFollow.h"
#include "views/MinimapManager.h"
#include "world/SkyboxManager.h"

#include "flight/FlapController.h"
#include "flight/FlightModel.h"
#include "flight/JointBreakListener.h"
#include "flight/LandingGearHandler.h"
#include "flight/PlanePartHandler.h"
#include "flight/PropellerController.h"
#include "missions/LevelManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "support/flight/FlightWorld.h"

using namespace tv;

TEST(FlightController, ActiveConfigReadsThroughTheRosterEveryTime) {
  FlightWorld w(0);
  auto& pm = *PlaneManager::Instance;
  EXPECT_FLOAT_EQ(w.FM().GetActivePlaneConfig().MaxSpeed, w.Roster().Planes[0].PlaneSettings.MaxSpeed);
  // Changing the index on the roster is enough for the next read to return the other aircraft's
  // settings, so the flight manager must not keep a copy of the config.
  pm.CurrentPlane = 3;
  EXPECT_FLOAT_EQ(w.FM().GetActivePlaneConfig().MaxSpeed, w.Roster().Planes[3].PlaneSettings.MaxSpeed);
  // No aircraft, or an index past the roster: the defaults, and no flight component.
  for (int id : {-1, 12, 99}) {
    pm.CurrentPlane = id;
    EXPECT_FLOAT_EQ(w.FM().GetActivePlaneConfig().MaxSpeed, PlaneConfig().MaxSpeed) << id;
    EXPECT_EQ(w.FM().CurrentFlightHandler(), nullptr) << id;
  }
  // A reset and a start with no aircraft touch nothing that is not there.
  w.FM().ResetPlane();
  // With the index still at 99 there is no flight handler, so the start and the frames after it
  // must cope with a null aircraft and still leave the controls enabled.
  w.FM().StartLevel();
  w.Step(3);
  EXPECT_TRUE(w.FM().IsControllable);
}

TEST(FlightController, GearAndDriveStates) {
  FlightWorld fixed(0);
  Log::Capture cap;
  fixed.StartFlight();
  fixed.PressGearButton();
  EXPECT_TRUE(fixed.FM().IsLandingGearDown) << "fixed gear stays down";
  EXPECT_TRUE(cap.Contains(LogType::Warning, "这架飞机的起落架无法升起!"));
  fixed.FM().SetDrivingGearState(false);
  EXPECT_FALSE(fixed.FM().IsDrivingGearForward);
  EXPECT_TRUE(cap.Contains("倒档齿轮组"));
  // The flag is forced instead of taking off. Drive is in reverse at this moment, so the next
  // request for reverse has to switch it back to forward, not merely be ignored.
  fixed.FM().IsOnGround = false;
  fixed.FM().SetDrivingGearState(false);
  EXPECT_TRUE(fixed.FM().IsDrivingGearForward) << "in the air drive is always forward";
}

TEST(FlightController, RetractableGearFoldsThroughThePartTree) {
  FlightWorld w(5);
  w.StartFlight();
  w.Step(2);
  Log::Capture cap;
  w.PressGearButton();
  EXPECT_FALSE(w.FM().IsLandingGearDown);
  EXPECT_TRUE(cap.Contains("起落架升起"));
  // The handler is reached the way the aircraft holds it, through the part tree, so this also
  // proves that the gear button's effect travels from the manager down to the individual leg.
  auto* parts = w.Plane().SelfPlanePartHandler.Get();
  auto* gear = parts->PlaneParts.LandingGearLeft.SelfGearHandler.Get();
  ASSERT_NE(gear, nullptr);
  EXPECT_TRUE(gear->IsFolded);
  // A reset puts the gear back down at once.
  w.FM().ResetPlane();
  EXPECT_TRUE(w.FM().IsLandingGearDown);
  EXPECT_FALSE(gear->IsFolded);
  EXPECT_FLOAT_EQ(gear->CurrentFoldAmount, 1);
}

TEST(FlightController, CrashHappensOnceAndFailsTheMissionAFrameLater) {
  FlightWorld w(0);
  w.StartFlight();
  w.PressEngineButton();
  EXPECT_TRUE(w.FM().IsEngineStarted);
  Log::Capture cap;
  w.FM().OnCrashed(FlightManager::CrashTypes::Other);
  // A second crash of another type arrives in the same frame, as can happen when several parts hit
  // at once. The count of log entries below must stay at one.
  w.FM().OnCrashed(FlightManager::CrashTypes::Water);
  EXPECT_TRUE(w.FM().IsCrashed);
  EXPECT_FALSE(w.FM().IsEngineStarted);
  int crashes = 0;
  for (const auto& e : cap.Entries())
    if (e.Message.find("重大碰撞") != std::string::npos) ++crashes;
  EXPECT_EQ(crashes, 1);
  EXPECT_FALSE(w.FM().LastFailure.has_value()) << "the failure waits for the end of the frame";
  w.Step(1);
  ASSERT_TRUE(w.FM().LastFailure.has_value());
  EXPECT_EQ(*w.FM().LastFailure, FlightManager::FailureReasons::Crashed);
  // A crashed aircraft falls twice as fast.
  w.Step(1);
  // Twice the normal 9.81. Gravity belongs to the physics as a whole, so the change is read from
  // there and not from the aircraft.
  EXPECT_FLOAT_EQ(Physics::Gravity().y, -19.62f);
  // The engine button does nothing without control.
  w.PressEngineButton();
  EXPECT_FALSE(w.FM().IsEngineStarted);
}

TEST(FlightController, FallingBelowTheWorldCrashes) {
  FlightWorld w(0);
  w.StartFlight({0, 30, -5000});  // beyond the test ground: nothing below
  // 500 frames are ten seconds, ample for a fall from 30 with no ground to meet. The crash must
  // come from the height alone, which the next check wants below -10.
  ASSERT_TRUE(w.StepUntil([&] { return w.FM().IsCrashed; }, 500));
  EXPECT_LT(w.FM().Altitude, -10);
}

TEST(FlightController, PartContactsMergePerTag) {
  FlightWorld w(0);
  w.StartFlight();
  FlightHandler& fh = w.Plane();
  Scene& scene = w.GetEngine().GetScene();
  GameObject* zoneA = scene.CreateObject("ZoneA");
  GameObject* zoneB = scene.CreateObject("ZoneB");
  zoneA->SetTag("Landing Zone");
  zoneB->SetTag("Landing Zone");
  // Contacts are handed in directly, with no colliders, so the bookkeeping is tested alone. Two
  // objects share one tag: the count goes 1, 2, 1, 0, and the landing zone flag may clear only
  // when it reaches 0.
  fh.PlanePartCollisionEnter(zoneA, {}, {}, false);
  fh.PlanePartCollisionEnter(zoneB, {}, {}, false);
  EXPECT_TRUE(w.FM().IsInLandingZone);
  EXPECT_EQ(FlightHandler::GetPartActiveCollisionCount("Landing Zone", fh.PartCollisions), 2);
  fh.PlanePartCollisionExit(zoneA, false);
  EXPECT_TRUE(w.FM().IsInLandingZone) << "the second part is still inside";
  fh.PlanePartCollisionExit(zoneB, false);
  EXPECT_FALSE(w.FM().IsInLandingZone);
  EXPECT_FALSE(FlightHandler::GetPartActiveCollision("Landing Zone", fh.PartCollisions));
  // Untagged objects are ignored; stays are reported once per tag per frame.
  GameObject* plain = scene.CreateObject("Plain");
  fh.PlanePartCollisionEnter(plain, {}, {}, false);
  EXPECT_FALSE(w.FM().IsInLandingZone);
  fh.PlanePartCollisionStay(zoneA, false);
  fh.PlanePartCollisionStay(zoneB, false);
  EXPECT_EQ(fh.PartCollisionsStay.size(), 1u);
}

TEST(FlightController, ResetClearsALockedSpecialWithoutUsingIt) {
  FlightWorld w(9);
  w.StartFlight();
  FlightHandler& fh = w.Plane();
  // The cargo drop locks itself as soon as it is used, so the second toggle further down can only
  // produce the warning and leaves the special enabled.
  fh.ToggleSpecial();  // the cargo drop
  EXPECT_TRUE(fh.SpecialEnabled);
  EXPECT_TRUE(fh.SpecialLocked);
  Log::Capture cap;
  fh.ToggleSpecial();
  EXPECT_TRUE(cap.Contains(LogType::Warning, "货物已经下降!"));
  Log::Capture afterReset;
  // The reset must clear both flags directly. Going through ToggleSpecial while the lock is on
  // would log the warning once more and leave the special enabled.
  w.FM().ResetPlane();
  EXPECT_FALSE(fh.SpecialEnabled);
  EXPECT_FALSE(fh.SpecialLocked);
  EXPECT_TRUE(afterReset.Entries().empty() || !afterReset.Contains("货物已经下降!"));
}

TEST(FlightController, ReverseThrustLocksWhenSlowOrGrounded) {
  FlightWorld w(6);
  w.StartFlight();
  // The lock is applied while frames run, not by the start itself, so a couple of steps are needed
  // before it is checked.
  w.Step(2);
  FlightHandler& fh = w.Plane();
  EXPECT_TRUE(fh.SpecialLocked) << "locked on the ground";
  Log::Capture cap;
  fh.ToggleSpecial();
  EXPECT_FALSE(fh.SpecialEnabled);
  EXPECT_TRUE(cap.Contains(LogType::Warning, "必须离开地面才能使用发动机反推!"));
}

TEST(FlightController, EngineSoundFadesWithOneTaskAtATime) {
  FlightWorld w(0);
  w.StartFlight();
  w.PressEngineButton();
  w.Step(25);  // half a second
  EXPECT_NEAR(w.Plane().EngineVolume, 0.5f, 0.05f);
  // Stopping and starting again quickly leaves one fade running, never two adding up.
  w.PressEngineButton();
  w.PressEngineButton();
  w.Step(10);
  EXPECT_NEAR(w.Plane().EngineVolume, 0.7f, 0.05f);
  w.Step(100);
  EXPECT_FLOAT_EQ(w.Plane().EngineVolume, 1);
}

TEST(FlightController, DoubleSpeedKeepsAPausedScale) {
  FlightWorld w(0);
  w.StartFlight();
  w.FM().ToggleDoubleSpeed();
  EXPECT_FLOAT_EQ(Time::TimeScale(), 2);
  w.FM().ToggleDoubleSpeed();
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
  // A scale of 0 stands for a paused game. The toggle must record the new choice but leave the
  // scale at 0, or pressing the button would set a paused game running.
  Time::SetTimeScale(0);
  w.FM().ToggleDoubleSpeed();
  EXPECT_TRUE(w.FM().IsDoubleSpeedActive);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
  // The time scale is static and not part of this world, so it is put back before the test ends.
  Time::SetTimeScale(1);
}

TEST(FlightController, OutOfBoundsForTooLongFails) {
  FlightWorld w(0);
  w.StartFlight();
  w.Step(1);
  w.Body().SetPosition({0, 3000, 43000});
  // A kinematic body is not moved by gravity or thrust, so the aircraft stays outside the map for
  // the whole count and cannot crash first, which would give a different failure reason.
  w.Body().SetIsKinematic(true);
  Log::Capture cap;
  // The two waits bracket the limit: at 9.5 s the warning has counted to 9 and nothing has failed,
  // and by 10.5 s the failure must be there and control gone.
  w.Step(static_cast<int>(9.5f / FlightWorld::FrameTime));
  EXPECT_TRUE(w.FM().IsInNoFlyZone);
  EXPECT_FALSE(w.FM().LastFailure.has_value());
  EXPECT_TRUE(cap.Contains(LogType::Warning, "你要离开地图! 失联 (9)"));
  w.Step(static_cast<int>(1.0f / FlightWorld::FrameTime));
  ASSERT_TRUE(w.FM().LastFailure.has_value());
  EXPECT_EQ(*w.FM().LastFailure, FlightManager::FailureReasons::OutOfBounds);
  EXPECT_FALSE(w.FM().IsControllable);
}

TEST(FlightController, WaterUnderTheWheelsCrashesAllButSeaplanes) {
  struct Case {
    int id;
    bool crashes;
  } cases[] = {{0, true}, {2, false}, {7, false}};
  for (const Case& c : cases) {
    FlightWorld w(c.id);
    int splashes = 0;
    w.FM().SplashEffect = [&splashes](Scene& scene, Transform* parent) {
      ++splashes;
      return scene.CreateObject("Splash", parent);
    };
    // The test ground becomes water by its tag alone; its shape stays solid, so a seaplane can
    // rest on it. IsOverWater must be true for all three aircraft, crashed or not.
    w.Ground().SetTag("Water");
    w.StartFlight();
    w.Step(10);
    EXPECT_EQ(w.FM().IsCrashed, c.crashes) << c.id;
    EXPECT_TRUE(w.FM().IsOverWater) << c.id;
    EXPECT_EQ(splashes > 0, c.crashes) << c.id;
    if (c.crashes) {
      ASSERT_TRUE(w.FM().LastFailure.has_value());
      EXPECT_EQ(*w.FM().LastFailure, FlightManager::FailureReasons::Crashed);
    } else {
      EXPECT_TRUE(w.FM().IsOnGround) << "a seaplane floats on its floats";
    }
  }
}

TEST(FlightController, EngineAndWindLoopsFollowTheFlight) {
  FlightWorld w(0);
  w.StartFlight();
  auto* engine = w.Plane().EngineSource.Get();
  auto* wind = w.Plane().WindSource.Get();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(wind, nullptr);
  // Both loops run from the start of the flight and only their volume changes, so the engine is
  // already playing at volume 0 before it is started. A reset is what stops them.
  EXPECT_TRUE(engine->IsPlaying());
  EXPECT_FLOAT_EQ(engine->Volume(), 0);
  w.PressEngineButton();
  // 60 frames are 1.2 s, just past the one-second fade, so the volume has reached 1. The throttle
  // is still closed, which is where the pitch of 1 applies.
  w.Step(60);
  EXPECT_FLOAT_EQ(engine->Volume(), 1);
  EXPECT_FLOAT_EQ(engine->Pitch(), 1);
  w.SetThrottle(1);
  w.Step(100);
  EXPECT_GT(wind->Volume(), 0.3f);
  EXPECT_GE(wind->Pitch(), 0.9f);
  EXPECT_LE(wind->Pitch(), 1.2f);
  w.FM().ResetPlane();
  EXPECT_FALSE(engine->IsPlaying());
  EXPECT_FALSE(wind->IsPlaying());
}

TEST(FlightController, AirStartWithAFailingEngine) {
  FlightWorld w(3);
  // The level decides how the flight begins, so it has to be chosen before StartFlight. This one
  // begins in the air with the engine running, full throttle, gear up and the malfunction already
  // active.
  LevelManager::Instance->ActiveLevelID = 19;
  w.StartFlight({0, 400, 0});
  EXPECT_FALSE(w.FM().IsOnGround);
  EXPECT_TRUE(w.FM().IsEngineStarted);
  EXPECT_FALSE(w.FM().IsLandingGearDown);
  EXPECT_TRUE(w.FM().IsMalfunctionActive);
  EXPECT_FLOAT_EQ(w.Throttle().GetThrottle(ThrottleStateHandler::ThrottleType::Middle), 1);
  ASSERT_NE(w.Plane().EngineMalfunctionFire.Get(), nullptr);
  EXPECT_TRUE(w.Plane().EngineMalfunctionFire->IsPlaying());
  w.Step(100);
  EXPECT_GT(w.Body().Position().y, 300) << "it flies on from where it started";
  EXPECT_FALSE(w.FM().IsCrashed);
  // The next reset puts the fire out.
  LevelManager::Instance->ActiveLevelID = 1;
  w.FM().ResetPlane();
  EXPECT_FALSE(w.Plane().EngineMalfunctionFire->IsPlaying());
}

TEST(FlightController, EngineFailsFifteenSecondsAfterLeavingTheGround) {
  FlightWorld w(3);
  LevelManager::Instance->ActiveLevelID = 31;
  w.StartFlight({0, 400, 0});
  // Set by hand so that the countdown is sure to begin from an airborne state. The waits below
  // stop at 14.5 s and 15.5 s, one on each side of the 15 second delay.
  w.FM().IsOnGround = false;
  Log::Capture cap;
  w.Step(static_cast<int>(14.5f / FlightWorld::FrameTime));
  EXPECT_FALSE(w.FM().IsMalfunctionActive);
  w.Step(static_cast<int>(1.0f / FlightWorld::FrameTime));
  EXPECT_TRUE(w.FM().IsMalfunctionActive);
  EXPECT_TRUE(cap.Contains(LogType::Warning, "严重的发动机故障!"));
  EXPECT_TRUE(w.Plane().EngineMalfunctionFire->IsPlaying());
}

TEST(FlightController, SmokeSpecialSwitchesTheTrail) {
  FlightWorld w(0);
  w.StartFlight();
  auto* smoke = w.Plane().Special_SmokeTrail.Get();
  ASSERT_NE(smoke, nullptr);
  // The trail is switched through its emission flag, so that flag is what tells on from off here,
  // both before the toggle and after the reset.
  EXPECT_FALSE(smoke->Emission.Enabled);
  w.Plane().ToggleSpecial();
  EXPECT_TRUE(smoke->Emission.Enabled);
  EXPECT_TRUE(smoke->IsPlaying());
  w.FM().ResetPlane();
  EXPECT_FALSE(w.Plane().SpecialEnabled);
  EXPECT_FALSE(smoke->Emission.Enabled);
}

TEST(FlightController, ExplosionsComeFromAPoolInTurn) {
  FlightWorld w(0);
  int made = 0;
  // The effect factory and the pool size are replaced before the pool is built, since building is
  // what calls the factory. The counter then shows both how many effects were made and that a
  // later build makes none.
  w.FM().FireEffect = [&made](Scene& scene, Transform* parent) {
    GameObject* e = scene.CreateObject("Explosion", parent);
    e->AddComponent<ParticleSystem>();
    ++made;
    return e;
  };
  w.FM().MaxExplosionPool = 3;
  w.FM().BuildExplosionPool();
  ASSERT_EQ(w.FM().ExplosionPool.size(), 3u);
  EXPECT_EQ(made, 3);
  for (auto& e : w.FM().ExplosionPool) EXPECT_FALSE(e->GetComponent<ParticleSystem>()->IsPlaying());
  // Four plays on three slots use 0, 1, 2 and then 0 again, which leaves 1 as the next index. The
  // z coordinate is the play number, so slot 0 ending at z = 3 proves that it was reused.
  for (int i = 0; i < 4; ++i) w.FM().PlayPooledExplosion({0, 0, float(i)}, &w.Plane().GetTransform());
  EXPECT_EQ(w.FM().CurExplosionPoolID, 1);
  EXPECT_TRUE(w.FM().ExplosionPool[0]->GetComponent<ParticleSystem>()->IsPlaying());
  EXPECT_NEAR(w.FM().ExplosionPool[0]->GetTransform().Position().z, 3, 1e-4f) << "the fourth reused the first";
  w.FM().BuildExplosionPool();
  EXPECT_EQ(made, 3) << "built once";
}

TEST(FlightController, ExhaustFollowsTheEngineAndItsLever) {
  FlightWorld w(5);  // two engines: entry 0 on the left lever, entry 1 on the right
  w.StartFlight();
  auto& engines = w.Plane().SelfPlanePartHandler->PlaneParts.EngineTurbine;
  ASSERT_EQ(engines.size(), 2u);
  ParticleSystem* left = engines[0].SelfParticleSystem.Get();
  ParticleSystem* right = engines[1].SelfParticleSystem.Get();
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(engines[1].EngineTurbineID, 1);
  w.Step(2);
  EXPECT_FALSE(left->Emission.Enabled) << "engine off";
  w.PressEngineButton();
  // Opposite lever positions show that each exhaust listens to its own lever. The length of the
  // plume is another matter: the lifetime checked below scales with EnginePercent, which the whole
  // aircraft shares.
  w.Throttle().SetThrottle(1, ThrottleStateHandler::ThrottleType::Left);
  w.Throttle().SetThrottle(0, ThrottleStateHandler::ThrottleType::Right);
  w.Step(50);
  EXPECT_TRUE(left->Emission.Enabled);
  EXPECT_FALSE(right->Emission.Enabled) << "its lever is closed";
  EXPECT_NEAR(left->StartLifetime, w.Plane().EnginePercent * 1.75f, 0.05f);
}

TEST(FlightController, NoWheelsNoProbesFliesAsAirborneAndSaysSo) {
  FlightWorld w(0);
  w.StartFlight();
  w.Step(2);
  // Ground contact is worked out from this list. With it empty and no probe points set, the
  // aircraft counts as airborne even though it is still standing on the ground.
  w.Plane().WheelMeshColliders.clear();
  Log::Capture cap;
  w.Step(1);
  EXPECT_FALSE(w.FM().IsOnGround);
  EXPECT_TRUE(cap.Contains(LogType::Error,
                           "This plane does not have WheelMeshColliders OR AlternativeColliderTransforms set!"));
  // Emptied so that a repeat of the error in the next three frames would show up; otherwise the
  // first one would still be found.
  cap.Clear();
  w.Step(3);
  EXPECT_FALSE(cap.Contains(LogType::Error, "does not have WheelMeshColliders")) << "said once, not every frame";
  // Probe points serve instead: 3-unit rays along their own down axis.
  GameObject* probe = w.GetEngine().GetScene().CreateObject("Probe", &w.Plane().GetTransform());
  // The probe sits 1.5 below the aircraft's origin, within reach of the ground for a 3-unit ray.
  // Hanging it under the aircraft keeps it in place as the aircraft moves.
  probe->GetTransform().SetLocalPosition({0, -1.5f, 0});
  w.Plane().AlternativeColliderTransforms.push_back(probe);
  w.Step(2);
  EXPECT_TRUE(w.FM().IsOnGround);
}

TEST(FlightController, PassingThroughTheGroundInOneStepIsUndone) {
  FlightWorld w(0);
  w.StartFlight({0, 30, 200});
  w.Step(3);
  // From a height near 30, one step of 60 units would end about 30 below the surface, without any
  // frame in which the shapes touch. Ordinary contact handling cannot be relied on for that, so
  // the flight code has to notice the crossing itself.
  w.Body().SetVelocity({0, -3000, 0});  // 60 units in one step: through the ground
  w.Step(1);
  EXPECT_GT(w.Body().Position().y, 0) << "moved back above the ground";
  EXPECT_LE(w.Body().Velocity().Magnitude(), 10.5f) << "and slowed to 10";
}

TEST(FlightController, AJointThatGivesBreaksItsPartOff) {
  FlightWorld w(0);
  int fires = 0;
  w.FM().FireEffect = [&fires](Scene& scene, Transform* parent) {
    ++fires;
    return scene.CreateObject("Fire", parent);
  };
  w.StartFlight();
  w.Step(2);
  GameObject* root = &w.Plane().GetGameObject();
  GameObject* pod = w.GetEngine().GetScene().CreateObject("Cargo_Pod", &root->GetTransform());
  pod->GetTransform().SetLocalPosition({0, -1, -2});
  auto* body = pod->AddComponent<Rigidbody>();
  auto* joint = pod->AddComponent<FixedJoint>();
  joint->ConnectedBody = w.Plane().SelfRigidbody.Get();
  // The limit and the connected body are set before the listener is added, because the listener
  // must hold the joint's limit and its body right after AddComponent, with no frame in between.
  joint->BreakForce = 1000;
  auto* listener = pod->AddComponent<JointBreakListener>();
  EXPECT_FLOAT_EQ(listener->JointBreakForce, 1000);
  EXPECT_EQ(listener->SelfRigidbody.Get(), body);
  auto& misc = w.Plane().SelfPlanePartHandler->PlaneParts.OtherMisc;
  PartData d;
  d.Part = pod;
  misc.push_back(d);
  // The list holds a copy of d, so the entry inside the list is the one to initialise; doing it to
  // d afterwards would leave the stored part unprepared.
  misc.back().InitializePart(root, -1);

  Log::Capture cap;
  // Called directly in place of the physics. The force is 2500 / 1000 = 2.5 times the limit, past
  // the point of twice the strength at which the part also catches fire.
  listener->OnJointBreak(2500);
  EXPECT_TRUE(cap.Contains(LogType::Warning, "Cargo_Pod 分离!"));
  EXPECT_TRUE(cap.Contains("Sending part break message about: Cargo_Pod"));
  EXPECT_EQ(pod->GetTransform().Parent(), nullptr);
  EXPECT_TRUE(w.Plane().SelfPlanePartHandler->IsPartBroken(pod));
  EXPECT_EQ(fires, 1) << "pulled off at twice its strength: on fire";
  EXPECT_FALSE(w.FM().IsCrashed) << "not a part the aircraft needs";
}
TEST(FlightController, ABrokenJointPartKeepsItsOwnBody) {
  FlightWorld w(0);
  w.StartFlight();
  GameObject* root = &w.Plane().GetGameObject();
  GameObject* pod = w.GetEngine().GetScene().CreateObject("Pod", &root->GetTransform());
  pod->AddComponent<Rigidbody>();
  auto& misc = w.Plane().SelfPlanePartHandler->PlaneParts.OtherMisc;
  PartData d;
  d.Part = pod;
  misc.push_back(d);
  misc.back().InitializePart(root, -1);
  auto* parts = w.Plane().SelfPlanePartHandler.Get();
  // The aircraft's body weighs 1000 and the pod's new body adds 1. Once the pod breaks off, the
  // total must drop back to 1000 by itself, with no second call here.
  parts->RecomputeMass();
  EXPECT_FLOAT_EQ(parts->TotalRigidbodyMass, 1001) << "the aircraft's bodies: its own and the pod's";
  parts->OnPartBreak(pod);
  // The pod already has a body of its own, so breaking off must reuse it and not add another.
  EXPECT_EQ(pod->GetComponentsInChildren<Rigidbody>(true).size(), 1u);
  EXPECT_FLOAT_EQ(parts->TotalRigidbodyMass, 1000) << "a part that came off no longer counts";
}

TEST(FlightController, PropellerSpinsWithTheEngineAndFlapsFollowTheStick) {
  FlightWorld w(0);
  auto& parts = w.Plane().SelfPlanePartHandler->PlaneParts;
  PropellerController* prop = parts.Propeller.SelfPropeller.Get();
  FlapController* aileron = parts.WingOuterFlapRight.SelfFlap.Get();
  FlapController* elevator = parts.TailWingFlapLeft.SelfFlap.Get();
  ASSERT_NE(prop, nullptr);
  ASSERT_NE(aileron, nullptr);
  ASSERT_NE(elevator, nullptr);
  EXPECT_GE(prop->MaxSpeed, 1500);
  w.StartFlight();
  w.PressEngineButton();
  w.SetThrottle(0.5f);
  w.Step(500);  // 10 s
  // The spin-up step and the ease towards the throttle balance a little above its share.
  const float settled = (0.5f + 1 / (3 * prop->TimeToMax)) * prop->MaxSpeed;
  EXPECT_NEAR(prop->CurSpeed, settled, prop->MaxSpeed * 0.01f) << "settles at the throttle's share";
  w.PressEngineButton();  // off
  w.Step(50);             // one second: down by MaxSpeed / TimeToMax
  EXPECT_NEAR(prop->CurSpeed, settled - prop->MaxSpeed / prop->TimeToMax, prop->MaxSpeed * 0.01f);
  // Four more seconds bring the speed to the bottom, where it must stop at exactly 0 and not run
  // on into negative values.
  w.Step(200);
  EXPECT_FLOAT_EQ(prop->CurSpeed, 0);

  w.SetStick(1, 1);
  w.Step(400);  // past the 2-second hold, then the stick smoothing and the surfaces' own lag
  EXPECT_GT(elevator->Angle, 10) << "elevator follows the pitch input";
  EXPECT_LT(aileron->Angle, -10) << "ailerons follow the roll input";

  // An arbitrary angle that is easy to recognise. Ten frames later it must be unchanged, which
  // shows that a broken propeller is no longer updated; the reset below then makes it whole again.
  prop->Angle = 123;
  prop->PartBroken();
  w.Step(10);
  EXPECT_FLOAT_EQ(prop->Angle, 123) << "a broken-off propeller keeps its angle";
  w.FM().ResetPlane();
  EXPECT_FALSE(prop->IsBroken);
  EXPECT_FLOAT_EQ(prop->CurSpeed, 0);
  EXPECT_FLOAT_EQ(aileron->Angle, 0);
}

// A top rate or a spin-up time of 0 in the tuning used to divide by zero; such a propeller stays put.
TEST(FlightController, APropellerWithoutARateOrSpinUpTimeStaysPut) {
  struct Case {
    float maxSpeed, timeToMax;
  };
  // The rows cover a zero rate, a zero spin-up time and both at once. The last is 0 / 0, which
  // gives NaN instead of infinity and would spoil the angle for good.
  for (const Case& c : {Case{0, 5}, Case{50, 0}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.maxSpeed << " " << c.timeToMax);
    FlightWorld w(0);
    PropellerController* prop = w.Plane().SelfPlanePartHandler->PlaneParts.Propeller.SelfPropeller.Get();
    ASSERT_NE(prop, nullptr);
    prop->MaxSpeed = c.maxSpeed;
    prop->TimeToMax = c.timeToMax;
    w.StartFlight();
    w.PressEngineButton();
    w.SetThrottle(1);
    const float angle = prop->Angle;
    w.Step(50);
    EXPECT_FLOAT_EQ(prop->CurSpeed, 0);
    EXPECT_FLOAT_EQ(prop->Angle, angle);
    EXPECT_FALSE(std::isnan(prop->Angle));
  }
}

// ---------------------------------------------------------------------------------------------
// The systems the flight calls into, held the way the game scene holds them.

namespace {
// Searches depth first, testing a child's name before going into its own children, and returns the
// first match. The root's own name is not tested, and null means that no descendant has the name.
GameObject* FindDescendant(GameObject& root, const std::string& name) {
  for (Transform* child : root.GetTransform().Children()) {
    if (child->GetGameObject().Name() == name) return &child->GetGameObject();
    if (GameObject* found = FindDescendant(child->GetGameObject(), name)) return found;
  }
  return nullptr;
}

// Builds the systems that the flight code calls into and keeps plain pointers to them. The scene
// owns the objects, so this must not be used after its FlightWorld is gone. Create it after the
// world and before StartFlight, so that the start finds the systems in place.
struct MissionOwners {
  MinimapManager* Minimap;
  CameraFollow* Chase;
  Camera* View;
  RespawnButtonManager* Respawn;
  GameObject* RespawnButton;
  SkyboxManager* Sky;
  WaterSprayerManager* Water;
  JeepDropManager* Jeeps;
  SoundManager* Sound;
  // Stays null for an aircraft without a sprayer, so a test that uses it should check it first.
  ParticleSystem* Sprayer = nullptr;

  explicit MissionOwners(FlightWorld& w) {
    Scene& scene = w.GetEngine().GetScene();
    GameObject* o = scene.CreateObject("Mission Systems");
    Minimap = o->AddComponent<MinimapManager>();
    Sky = o->AddComponent<SkyboxManager>();
    Water = o->AddComponent<WaterSprayerManager>();
    Jeeps = o->AddComponent<JeepDropManager>();
    Sound = o->AddComponent<SoundManager>();
    // One silent looping source per sound, so that plays and stops can be seen.
    static const auto clip = AudioClip::FromSamples("quiet", std::vector<float>(480, 0.0f), 1, 48000);
    // The sources are added in the order of SoundNames, one for each index, so that a position in
    // SourceList matches the sound with that number. The clip is 480 samples at 48000 per second,
    // 10 ms of silence, and is built once for all the tests.
    for (int i = 0; i < SoundManager::SoundCount; ++i) {
      auto* src = scene.CreateObject(std::string(SoundManager::SoundNames[static_cast<size_t>(i)]), &o->GetTransform())
                      ->AddComponent<AudioSource>();
      src->SetClip(clip);
      Sound->SourceList.emplace_back(src);
    }
    Respawn = o->AddComponent<RespawnButtonManager>();
    // The button is an object of its own, apart from the one carrying the managers, so hiding it
    // switches off nothing else.
    RespawnButton = scene.CreateObject("Respawn Button");
    Respawn->RespawnButton = RespawnButton;
    View = scene.CreateObject("Main Camera")->AddComponent<Camera>();
    GameObject* chase = scene.CreateObject("Chase");
    // The camera rig's body is kinematic, so the physics does not pull it down and its position is
    // left to CameraFollow.
    chase->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Chase = chase->AddComponent<CameraFollow>();
    Chase->SelfCamera = View;
    // A plain box for the jeep: a body that reports its first contact.
    Jeeps->JeepObject = [](Scene& s, Transform* parent) {
      GameObject* jeep = s.CreateObject("Jeep", parent);
      jeep->AddComponent<Rigidbody>()->SetMass(1500);
      jeep->AddComponent<BoxCollider>(Vector3(1.8f, 1.1f, 3.6f));
      jeep->AddComponent<JeepDropHandler>();
      return jeep;
    };
    GameObject& aircraft = w.Plane().GetGameObject();
    // Only some aircraft models contain a sprayer or a jeep release point. A missing one is
    // skipped, and the sprayer is filed under the current plane id so the water system can match
    // it to the aircraft being flown.
    if (GameObject* spray = FindDescendant(aircraft, AircraftBuilder::SprayerName)) {
      Sprayer = spray->GetComponent<ParticleSystem>();
      Water->WaterData.push_back({Sprayer, PlaneManager::Instance->CurrentPlane});
    }
    if (GameObject* spawn = FindDescendant(aircraft, AircraftBuilder::JeepSpawnName)) Jeeps->JeepSpawnPos = spawn;
  }
};
}  // namespace

TEST(FlightOwners, StartPutsMapCameraAndRespawnButtonOnTheAircraft) {
  FlightWorld w(0);
  MissionOwners o(w);
  // Shown on purpose before the start, so that finding it hidden afterwards proves the start did
  // it.
  o.RespawnButton->SetActive(true);
  w.StartFlight();
  GameObject* body = &w.Body().GetGameObject();
  EXPECT_EQ(o.Minimap->PlayerTransform.Get(), body);
  EXPECT_TRUE(o.Minimap->UpdatingEnabled);
  EXPECT_EQ(o.Chase->FH.Get(), &w.Plane()) << "the camera was reset onto the aircraft";
  EXPECT_EQ(o.Chase->LookAtTransform.Get(), body);
  EXPECT_FALSE(o.RespawnButton->ActiveSelf());

  using M = MinimapManager;
  ASSERT_EQ(o.Minimap->MarkerCount(M::MarkerType::SelfMarker), 1);
  const M::MarkerData* self = o.Minimap->GetMarker(M::MarkerType::SelfMarker, 0);
  EXPECT_TRUE(self->AlwaysVisible);
  EXPECT_EQ(self->Sprite, M::MarkerSprites::SelfMarker);
  EXPECT_EQ(self->OffScreenSprite, M::MarkerSprites::SelfMarker);
  w.PressEngineButton();
  w.SetThrottle(1);
  w.Step(150);
  ASSERT_GT(w.Body().Position().z, 20) << "it rolled";
  // The marker is looked up again after the 150 frames, so the check does not depend on the
  // earlier pointer still being valid.
  self = o.Minimap->GetMarker(M::MarkerType::SelfMarker, 0);
  EXPECT_NEAR(self->Location.z, w.Body().Position().z, 3) << "the self marker follows the aircraft";

  w.FM().OnCrashed(FlightManager::CrashTypes::Other);
  EXPECT_TRUE(o.RespawnButton->ActiveSelf()) << "a crash offers the respawn";
  w.FM().ResetPlane();
  EXPECT_FALSE(o.RespawnButton->ActiveSelf());
  EXPECT_EQ(o.Minimap->MarkerCount(M::MarkerType::SelfMarker), 1) << "resets never stack self markers";
}

// From a start height of 400 the near clip should be about 400 * 0.1 = 40. At 30 the flight asks
// for no extra distance, and the camera keeps its minimum of 1.
TEST(FlightOwners, NearClipMovesOutWithHeight) {
  struct Case {
    float startHeight;
    bool grows;
  } cases[] = {{30, false}, {400, true}};
  for (const Case& c : cases) {
    FlightWorld w(0);
    MissionOwners o(w);
    w.StartFlight({0, c.startHeight, 0});
    w.Step(3);
    if (c.grows)
      EXPECT_NEAR(o.View->NearClipPlane, w.FM().Altitude * 0.1f, 0.5f) << c.startHeight;
    else
      EXPECT_FLOAT_EQ(o.View->NearClipPlane, 1) << "the camera's floor on the ground";
  }
}

TEST(FlightOwners, CargoAircraftCarriesAJeepOnEveryFlight) {
  for (int id : {0, 9}) {
    FlightWorld w(id);
    MissionOwners o(w);
    w.StartFlight();
    GameObject* jeep = o.Jeeps->ActiveJeepObject.Get();
    EXPECT_EQ(jeep != nullptr, id == 9) << id;
    if (!jeep) continue;
    EXPECT_FALSE(jeep->ActiveSelf()) << "on board until released";
    EXPECT_EQ(o.Jeeps->TotalCargo, 3);
    EXPECT_GE(o.Jeeps->CargoWeight, 4000);
    EXPECT_LE(o.Jeeps->CargoWeight, 6000);
    ASSERT_TRUE(o.Jeeps->JeepSpawnPos) << "the freighter has a release point";
    // A second flight replaces the jeep rather than leaving one behind.
    w.FM().StartLevel();
    w.Step(1);
    // The first jeep may have been destroyed by the second start, so its old pointer is only
    // compared here and not followed.
    EXPECT_FALSE(jeep == o.Jeeps->ActiveJeepObject.Get());
    EXPECT_NE(o.Jeeps->ActiveJeepObject.Get(), nullptr);
  }
}

TEST(FlightOwners, CargoDropReleasesTheJeepAndJudgesWhereItLands) {
  // Training drops keep the cargo; on the cargo level a landing 500 or more from the target fails.
  struct Case {
    int level;
    float targetOffset;
    int cargoAfter;
    bool fails, praised;
  } cases[] = {{0, 0, 3, false, false}, {1, 5000, 2, false, false}, {3, 0, 2, false, true}, {3, 1000, 2, true, false}};
  for (const Case& c : cases) {
    FlightWorld w(9);
    MissionOwners o(w);
    LevelManager::Instance->ActiveLevelID = c.level;
    w.StartFlight({0, 60, 0});
    w.Body().SetIsKinematic(true);  // held in the air while the jeep falls
    w.Step(1);
    const Vector3 release = o.Jeeps->JeepSpawnPos->GetTransform().Position();
    // The target is placed relative to the release point, because the jeep drops from there and
    // the aircraft is held still. The offset along z is then very nearly the distance by which it
    // misses.
    w.FM().CurrentTargetDestination = {release.x, 0, release.z + c.targetOffset};
    w.Plane().ToggleSpecial();
    GameObject* jeep = o.Jeeps->ActiveJeepObject.Get();
    ASSERT_NE(jeep, nullptr);
    EXPECT_TRUE(jeep->ActiveSelf()) << c.level;
    EXPECT_TRUE(o.Jeeps->IsJeepDropping);
    EXPECT_LT(Vector3::Distance(jeep->GetTransform().Position(), release), 0.01f);
    EXPECT_TRUE(w.Plane().SpecialLocked) << "one drop per release";
    EXPECT_EQ(o.Jeeps->TotalCargo, c.cargoAfter) << c.level;
    Log::Capture cap;
    // The jeep switches itself off on its first contact, and that is the sign of landing. The
    // limit of 1500 frames is 30 seconds, far longer than a fall from about 60 takes.
    ASSERT_TRUE(w.StepUntil([&] { return !jeep->ActiveSelf(); }, 1500)) << "the jeep reaches the ground";
    EXPECT_FALSE(o.Jeeps->IsJeepDropping);
    EXPECT_LT(jeep->GetTransform().Position().y, 5);
    EXPECT_EQ(cap.Contains("军用货物成功着陆!"), c.praised) << c.level << " " << c.targetOffset;
    EXPECT_EQ(LevelManager::Instance->ActiveLevelState == LevelManager::PlayerLevelStates::Fail, c.fails);
    if (c.fails) { EXPECT_EQ(LevelManager::Instance->LastFailureReason, LevelManager::FailureReason::JeepMissed); }
  }
}

TEST(FlightOwners, SeaplaneFillsItsTankSkimmingWater) {
  for (int id : {2, 7}) {
    FlightWorld w(id);
    MissionOwners o(w);
    // The tagged ground serves as the lake, and the aircraft starts with its floats on it, so no
    // approach has to be flown.
    w.Ground().SetTag("Water");
    o.Water->WaterLevel = 0.1f;
    Log::Capture cap;
    w.StartFlight();
    w.Step(5);
    EXPECT_FALSE(w.FM().IsCrashed) << id;
    EXPECT_FLOAT_EQ(o.Water->WaterLevel, 1) << "one frame on the floats fills the tank";
    EXPECT_TRUE(cap.Contains("水位: 100%")) << id;
    EXPECT_GT(o.Water->TimeSinceLastCollectMessage, 5) << "a full tank waits longer before the next notice";
  }
}

TEST(FlightOwners, WaterBomberSpraysUntilTheTankRunsDry) {
  FlightWorld w(2);
  MissionOwners o(w);
  ASSERT_NE(o.Sprayer, nullptr);
  w.StartFlight({0, 400, 0});
  // Holding the aircraft at 400 keeps it high enough for the whole test, as the special is refused
  // near the ground.
  w.Body().SetIsKinematic(true);
  w.Plane().ToggleSpecial();
  EXPECT_TRUE(o.Water->IsSpraying);
  EXPECT_TRUE(o.Sprayer->IsPlaying());
  EXPECT_TRUE(o.Sprayer->Emission.Enabled);
  EXPECT_TRUE(o.Sound->IsSoundPlaying(SoundManager::SoundList::WaterSpray));
  w.Step(50);  // one second
  EXPECT_NEAR(o.Water->WaterLevel, 0.95f, 0.002f);

  // Spraying uses 0.05 of the tank per second, so 0.01 lasts 0.2 s or 10 frames. The 20 frames
  // below leave time for the tank to run dry and the spray to stop.
  o.Water->WaterLevel = 0.01f;
  Log::Capture cap;
  w.Step(20);
  EXPECT_FALSE(o.Water->IsSpraying) << "an empty tank stops the spray";
  EXPECT_FALSE(o.Sprayer->Emission.Enabled);
  EXPECT_TRUE(cap.Contains("没水了！ 撇去或降落在水上以补充水分!"));
  // The spray's hiss fades out over its 3.3 s, then stops.
  EXPECT_EQ(o.Sound->GetWantedFadeDirection(SoundManager::SoundList::WaterSpray), SoundManager::Directions::Out);
  w.Step(static_cast<int>(3.4f / FlightWorld::FrameTime));
  EXPECT_FALSE(o.Sound->IsSoundPlaying(SoundManager::SoundList::WaterSpray));

  // Started just before the reset so that the earlier empty-tank message is not in it. Stopping
  // the spray and refilling must not log that message again.
  Log::Capture reset;
  w.FM().ResetPlane();
  EXPECT_FLOAT_EQ(o.Water->WaterLevel, 1);
  EXPECT_FALSE(o.Water->IsSpraying);
  EXPECT_FALSE(o.Water->HasLoggedOutOfWater);
  EXPECT_FALSE(reset.Contains("没水了")) << "the refilled tank is not reported empty";
}

TEST(FlightOwners, StoppingInALandingZoneCompletesTheMission) {
  // Only an aircraft that has flown arrives: one rolling through the zone it started in does not.
  for (bool flown : {false, true}) {
    FlightWorld w(0);
    LevelManager* lm = LevelManager::Instance;
    lm->ActiveLevelID = 1;
    w.StartFlight();
    w.PressEngineButton();
    w.SetThrottle(0.4f);
    // The aircraft has to be moving properly when it enters the zone. If it were already at rest,
    // arriving and stopping would fall together and the checks for still rolling would mean
    // nothing.
    ASSERT_TRUE(w.StepUntil([&] { return w.Plane().PlaneSpeed > 8; }, 1000));
    // Neither run really flies; the flag alone separates them. Both then enter the zone, close the
    // throttle and roll to a stop in the same way, so a difference in the outcome can only come
    // from this flag.
    w.FM().HasLeftGround = flown;
    GameObject* zone = w.GetEngine().GetScene().CreateObject("Zone");
    zone->SetTag("Landing Zone");
    w.Plane().PlanePartCollisionEnter(zone, {}, {}, false);
    w.Step(2);
    EXPECT_EQ(w.FM().HasMadeValidLandingTouchDown, flown);
    EXPECT_EQ(lm->ActiveLevelState, LevelManager::PlayerLevelStates::Ingame) << "still rolling";
    w.SetThrottle(0);
    // A win passes through Win and is back in the menus once the mission is put away.
    const bool won = w.StepUntil([&] { return lm->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame; }, 1500);
    EXPECT_EQ(won, flown);
    // Checked in both runs: the aircraft that has not flown also comes to rest within the time, so
    // its mission stays open for lack of a flight and not because it was still rolling.
    EXPECT_LE(w.Plane().PlaneSpeed, 1);
    EXPECT_EQ(w.FM().IsControllable, !flown);
  }
}

TEST(FlightOwners, WeatherShakesTheAircraft) {
  using W = SkyboxManager::WeatherStates;
  struct Case {
    W weather;
    bool shakes;
  } cases[] = {{W::Sunny, false}, {W::Cloudy, true}, {W::ThunderStorms, true}};
  for (const Case& c : cases) {
    FlightWorld w(0);
    MissionOwners o(w);
    LevelManager::Instance->ActiveLevelID = 1;  // the training flight is sunny whatever is asked
    o.Sky->SetWeather(c.weather);
    w.StartFlight({0, 400, 0});
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
      // The speed is set again before each frame so that drag and gravity cannot build up over the
      // run. In level flight at a steady 100, the roll disturbance that is left comes from the
      // weather.
      w.Body().SetVelocity(w.Plane().GetTransform().Forward() * 100);
      w.Step(1);
      // The shaking varies from frame to frame and may pass through zero, so the largest value
      // over the 30 frames is kept instead of the last one.
      largest = std::max(largest, w.Plane().PlaneRollValue.Magnitude());
    }
    EXPECT_EQ(largest > 0, c.shakes) << static_cast<int>(c.weather);
  }
}

TEST(FlightOwners, RadioChatterStartsTenToFortySecondsIn) {
  FlightWorld w(0);
  MissionOwners o(w);
  // Which chatter clip plays is not known beforehand, so ten sounds are checked, counting up from
  // RadioChatter1. The list must keep them next to each other for this to work.
  auto anyChatter = [&] {
    for (int i = 0; i < 10; ++i)
      if (o.Sound->IsSoundPlaying(
              static_cast<SoundManager::SoundList>(static_cast<int>(SoundManager::SoundList::RadioChatter1) + i)))
        return true;
    return false;
  };
  w.StartFlight();
  w.Step(static_cast<int>(9.9f / FlightWorld::FrameTime));
  EXPECT_FALSE(anyChatter());
  // 9.9 s have passed already, so up to 30.2 s more covers the latest start at 40 s with a small
  // margin.
  EXPECT_TRUE(w.StepUntil(anyChatter, static_cast<int>(30.2f / FlightWorld::FrameTime)));
  w.FM().ResetPlane();
  EXPECT_FALSE(anyChatter()) << "a reset silences the radio";
}

TEST(FlightController, ANewStartDropsTheOldContrails) {
  FlightWorld w(0);
  w.StartFlight();
  auto* trail = dynamic_cast<TrailRenderer*>(w.Plane().LeftTrail.Get());
  ASSERT_NE(trail, nullptr);
  // The trail is updated by hand with its own times. The move of the aircraft between the two
  // calls gives it a second point, so there is a ribbon to lose when the new flight starts.
  trail->UpdateTrail(1.0);
  w.Plane().GetTransform().SetPosition({0, 60, 400});
  trail->UpdateTrail(1.1);
  ASSERT_GE(trail->PositionCount(), 2);
  w.StartFlight({0, 30, 2000});
  EXPECT_EQ(trail->PositionCount(), 0) << "no ribbon back to where the aircraft was";
}
