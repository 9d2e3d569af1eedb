#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/aircraft/AircraftBuilder.h"
#include "flight/FlightHandler.h"
#include "flight/LandingGearHandler.h"
#include "flight/PlanePartHandler.h"
#include "flight/PropellerController.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/flight/FlightWorld.h"

using namespace tv;

namespace {
// Every collider of the aircraft, by its lowest world point.
float LowestPoint(GameObject* root) {
  float low = 1e9f;
  for (Collider* c : root->GetComponentsInChildren<Collider>(true)) low = std::fmin(low, c->GetBounds().Min().y);
  return low;
}
}  // namespace

TEST(AircraftBuilder, EveryRosterAircraftIsAFlyablePartTree) {
  // Engines per aircraft as in the roster; retractable gear on all but 0, 2 and 11.
  const int engines[12] = {1, 4, 1, 4, 4, 2, 2, 2, 2, 2, 2, 1};
  const RosterContent roster = TestRoster();
  std::set<std::string> silhouettes;
  for (int id = 0; id < 12; ++id) {
    SCOPED_TRACE("aircraft " + std::to_string(id));
    Engine engine;
    GameObject* root = AircraftBuilder::Build(engine.GetScene(), id, roster.Planes[static_cast<size_t>(id)],
                                              std::make_shared<PhysicsMaterial>());
    ASSERT_NE(root, nullptr);
    auto* fh = root->GetComponent<FlightHandler>();
    auto* parts = root->GetComponent<PlanePartHandler>();
    ASSERT_NE(fh, nullptr);
    ASSERT_NE(parts, nullptr);
    EXPECT_NEAR(root->GetComponent<Rigidbody>()->Mass(), 1000, 1e-3f) << "one body mass for every aircraft";
    PartStorage& s = parts->PlaneParts;
    // Losing any of these crashes the aircraft, so every aircraft has them.
    for (PartData* p : {&s.BodyMiddle, &s.BodyRear, &s.WingLeft, &s.WingRight}) EXPECT_TRUE(p->Part);
    EXPECT_EQ(s.BodyRear.Part->Name(), "Rear_Plane_Half");
    // The first wheel (or float) is at the very bottom: its ray gives the height.
    ASSERT_FALSE(fh->WheelMeshColliders.empty());
    const float first = fh->WheelMeshColliders.front()->GetBounds().Min().y;
    EXPECT_NEAR(first, LowestPoint(root), 1e-3f);
    // Only the fin and the nose are weak: never the wings, the belly or the wheels.
    for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
      if (!c->GetGameObject().HasTag("WeakPart")) continue;
      EXPECT_TRUE(c->GetGameObject().Name() == "TailWingRear" || &c->GetGameObject() == s.BodyFront.Part.Get())
          << c->GetGameObject().Name();
    }
    EXPECT_TRUE(s.BodyFront.Part->HasTag("WeakPart"));
    for (auto& w : fh->WheelMeshColliders) EXPECT_FALSE(w->GetGameObject().HasTag("WeakPart"));
    // Gear that folds on the aircraft with retractable gear.
    const bool retractable = !(id == 0 || id == 2 || id == 11);
    EXPECT_EQ(s.LandingGearLeft.Part && s.LandingGearLeft.Part->GetComponent<LandingGearHandler>() != nullptr,
              retractable);
    if (id != 2) { EXPECT_EQ(s.LandingGearFront.Part->Name(), "Front_Landing_Gear"); }
    EXPECT_EQ(s.LandingGearRight.Part->Name(), "Right_Landing_Gear");
    // Engines and propellers.
    EXPECT_EQ(static_cast<int>(s.EngineTurbine.size()), engines[id] > 1 ? engines[id] : 0);
    for (GameObject* o : {s.Propeller.Part.Get(), s.Propeller2.Part.Get()}) {
      if (!o) continue;
      auto* p = o->GetComponent<PropellerController>();
      ASSERT_NE(p, nullptr);
      EXPECT_GE(p->MaxSpeed, 1500);
      EXPECT_LE(p->MaxSpeed, 3000);
    }
    // Three extra viewpoints, and a shape of its own.
    EXPECT_EQ(fh->ExtraCameraAngles.size(), 3u);
    Bounds all = root->GetComponent<Collider>()->GetBounds();
    for (Collider* c : root->GetComponentsInChildren<Collider>(true)) all.Encapsulate(c->GetBounds());
    char key[64];
    std::snprintf(key, sizeof key, "%.1f x %.1f x %.1f", all.Size().x, all.Size().y, all.Size().z);
    EXPECT_TRUE(silhouettes.insert(key).second) << "same size as another aircraft: " << key;
    // The water bombers carry a sprayer; the cargo aircraft a jeep release point below everything.
    int sprayers = 0;
    for (ParticleSystem* p : root->GetComponentsInChildren<ParticleSystem>(true))
      sprayers += p->GetGameObject().Name() == AircraftBuilder::SprayerName;
    EXPECT_EQ(sprayers, id == 2 || id == 7 ? 1 : 0);
    Transform* jeep = root->GetTransform().Find(AircraftBuilder::JeepSpawnName);
    EXPECT_EQ(jeep != nullptr, id == 9);
    if (jeep) {
      // A jeep-sized box there touches no part of the aircraft, gear down included.
      const Bounds jeepBox(jeep->Position(), {3, 2.5f, 5});
      for (Collider* c : root->GetComponentsInChildren<Collider>(true))
        EXPECT_FALSE(jeepBox.Intersects(c->GetBounds()))
            << "a dropped jeep would start inside " << c->GetGameObject().Name();
    }
  }
}

TEST(AircraftBuilder, EngineSeaplaneAndGearFactsComeFromTheRosterEntry) {
  const RosterContent roster = TestRoster();
  struct Case {
    int Id;
    int Engines;
    bool SeaPlane, Gear;
    size_t Nacelles, Floats;
    bool Folds;
  } cases[] = {
      {.Id = 5, .Engines = 2, .SeaPlane = false, .Gear = true, .Nacelles = 2, .Floats = 0, .Folds = true},
      {.Id = 5, .Engines = 4, .SeaPlane = false, .Gear = false, .Nacelles = 4, .Floats = 0, .Folds = false},
      {.Id = 5, .Engines = 2, .SeaPlane = true, .Gear = false, .Nacelles = 2, .Floats = 2, .Folds = false},
      {.Id = 7, .Engines = 2, .SeaPlane = true, .Gear = true, .Nacelles = 2, .Floats = 0, .Folds = true},  // amphibian
      {.Id = 0, .Engines = 1, .SeaPlane = false, .Gear = true, .Nacelles = 0, .Floats = 0, .Folds = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("aircraft " + std::to_string(c.Id) + " engines " + std::to_string(c.Engines));
    PlaneInternalData plane = roster.Planes[static_cast<size_t>(c.Id)];
    plane.TotalEngines = c.Engines;
    plane.IsSeaPlane = c.SeaPlane;
    plane.HasLandingGear = c.Gear;
    Engine engine;
    GameObject* root = AircraftBuilder::Build(engine.GetScene(), c.Id, plane, std::make_shared<PhysicsMaterial>());
    PartStorage& s = root->GetComponent<PlanePartHandler>()->PlaneParts;
    EXPECT_EQ(s.EngineTurbine.size(), c.Nacelles);
    size_t floats = 0;
    for (const PartData& d : s.OtherMisc) floats += d.Part && d.Part->Name().ends_with("_Float");
    EXPECT_EQ(floats, c.Floats);
    EXPECT_EQ(root->GetComponentsInChildren<LandingGearHandler>(true).size(), c.Folds ? 3u : 0u);
  }
}
