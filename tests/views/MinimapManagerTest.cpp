/*
 * Drives a minimap manager by hand and reads back what it put on its widgets. A test builds a Map,
 * creates markers, sets zoom or heading, calls UpdateMarkers and then looks at the marker data,
 * the icon's transform and its sprite. The interval test instead lets the world's steps trigger
 * the update. Marker ids are positions in a list kept per marker type, so they start at 0 for each
 * type and start again after a clear. Icons are placed around the player at the origin, with world
 * x and z becoming map x and y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Sprite.h"
#include "support/flight/FlightWorld.h"
#include "views/MinimapCamera.h"
#include "views/MinimapManager.h"

using namespace tv;

namespace {

using M = MinimapManager;

// A minimap over the flat test world: the manager, its container, the player's node at the origin
// and the top-down camera, which the tests turn by hand.
struct Map {
  // Declared before the pointers, which refer to objects made in this world's scene and are of no
  // use once it is gone. Nothing in Map deletes them.
  FlightWorld world;
  M* map = nullptr;
  GameObject* player = nullptr;
  MinimapCamera* camera = nullptr;

  Map() {
    Scene& s = world.GetEngine().GetScene();
    map = s.CreateObject("Minimap")->AddComponent<M>();
    map->MinimapContainer = s.CreateObject("Container");
    // A marker's sprite value picks a name from this list: the default marker shows "dot" and the
    // default off-screen one "off". With seven names, values from 7 up have no entry.
    map->MarkerSpriteNames = {"dot", "off", "waypoint", "star", "zone", "self", "ring"};
    player = s.CreateObject("Player");
    map->PlayerTransform = player;
    GameObject* cam = s.CreateObject("Minimap Camera");
    // Pitched 90 degrees, the camera looks straight down, and with no yaw north is at the top of
    // the map.
    cam->GetTransform().SetEulerAngles({90, 0, 0});
    camera = cam->AddComponent<MinimapCamera>();
  }
  // Restores the echo that the missing-sprite test turns off, even when an ASSERT leaves that test
  // early.
  ~Map() { Log::SetEcho(true); }
  // Keeps the downward pitch and changes just the yaw, which stands for the heading.
  void Heading(float yaw) { camera->GetTransform().SetEulerAngles({90, yaw, 0}); }
  // Dereferences the result unchecked, so the id must exist. The helpers below go through here and
  // share that condition.
  const M::MarkerData& Marker(M::MarkerType t, int id) { return *map->GetMarker(t, id); }
  Vector3 IconAt(M::MarkerType t, int id) { return Marker(t, id).Obj.Get()->GetTransform().LocalPosition(); }
  const Sprite& Icon(M::MarkerType t, int id) { return *Marker(t, id).CachedSprite.Get(); }
  float Roll(M::MarkerType t, int id) { return Marker(t, id).Obj.Get()->GetTransform().LocalEulerAngles().z; }
};

// Compares angles around the circle, so that 225 and -135 count as equal: 225 + 135 + 180 = 540,
// which repeats to 180 and leaves a gap of 0.
float AngleGap(float a, float b) { return std::fabs(Mathf::Repeat(a - b + 180, 360) - 180); }

}  // namespace

// Radius 120 at zoom 1: world units and map units agree.
TEST(Minimap, MarkersInsideOnTheRimAndOutside) {
  struct Case {
    const char* what;
    Vector3 at;
    bool alwaysVisible;
    M::MarkerStates state;
    Vector3 icon;
    // Null for a hidden marker, whose icon checks are then skipped.
    const char* sprite;
  };
  // The pinned row keeps its direction and is shortened to the radius: (300, 400) is 500 long, and
  // 120 / 500 = 0.24 gives (72, 96). The rim row sits at exactly 120, so the comparison has to
  // include the limit.
  const Case cases[] = {
      {"inside", {30, 5, 40}, false, M::MarkerStates::Visible, {30, 40, 0}, "waypoint"},
      {"on the rim counts as inside", {0, 0, 120}, false, M::MarkerStates::Visible, {0, 120, 0}, "waypoint"},
      {"outside is hidden", {300, 0, 400}, false, M::MarkerStates::Hidden, {0, 0, 0}, nullptr},
      {"outside always visible is pinned to the rim",
       {300, 0, 400},
       true,
       M::MarkerStates::Visible,
       {72, 96, 0},
       "off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new map for each row, so no marker or icon state carries over from the one before.
    Map m;
    m.map->MinZoom = 1;
    m.map->ZoomLevel = 1;
    // With rotation off, the expected icon positions can be read straight from the world offsets.
    m.camera->DoRotate = false;
    const int id = m.map->CreateMarker(M::MarkerType::Waypoint, c.alwaysVisible, false, false, M::MarkerStates::Hidden,
                                       M::MarkerSprites::Waypoint, M::MarkerSprites::DefaultOffScreen, c.at,
                                       {1.5f, 1.5f, 1.5f}, Color(1, 0.5f, 0.5f, 0.5f));
    m.map->UpdateMarkers();
    EXPECT_EQ(m.Marker(M::MarkerType::Waypoint, id).State, c.state);
    EXPECT_EQ(m.Marker(M::MarkerType::Waypoint, id).Location.y, 0) << "height is dropped";
    EXPECT_EQ(m.Marker(M::MarkerType::Waypoint, id).Obj.Get()->ActiveSelf(), c.state == M::MarkerStates::Visible);
    if (!c.sprite) continue;
    const Vector3 at = m.IconAt(M::MarkerType::Waypoint, id);
    EXPECT_NEAR(at.x, c.icon.x, 1e-3f);
    EXPECT_NEAR(at.y, c.icon.y, 1e-3f);
    EXPECT_EQ(m.Icon(M::MarkerType::Waypoint, id).SpriteName(), c.sprite);
    EXPECT_EQ(m.Icon(M::MarkerType::Waypoint, id).GetColor(), Color(1, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(m.Icon(M::MarkerType::Waypoint, id).Depth(), 5);
  }
}

TEST(Minimap, ZoomScalesOffsetsAndIconsAndTheMapTurnsWithTheHeading) {
  Map m;
  m.map->MaxZoom = 10;
  const int id = m.map->CreateMarker(M::MarkerType::Waypoint, {0, 0, 50});
  m.map->SetMarkerScale(M::MarkerType::Waypoint, id, {2, 2, 2});
  struct Case {
    float zoom;
    float scale;  // the icon's scale after the zoom correction
  };
  // Offsets are divided by the zoom: 50 / 0.5 = 100, still within the radius of 120. The icon's
  // scale is also divided, but by a zoom held between 1 and 1.25 in these rows, so 0.5 leaves the
  // scale at 2 and 1.5 gives 2 / 1.25 = 1.6.
  for (const Case& c : {Case{1.5f, 2 / 1.25f}, Case{0.5f, 2}, Case{1.1f, 2 / 1.1f}}) {
    SCOPED_TRACE(c.zoom);
    m.map->ZoomLevel = c.zoom;
    m.Heading(0);
    m.map->UpdateMarkers();
    EXPECT_NEAR(m.IconAt(M::MarkerType::Waypoint, id).y, 50 / c.zoom, 1e-3f);
    EXPECT_NEAR(m.Marker(M::MarkerType::Waypoint, id).Obj.Get()->GetTransform().LocalScale().x, c.scale, 1e-5f);
  }
  // Heading east, a marker due north lies to the left on the map.
  m.map->ZoomLevel = 1;
  m.Heading(90);
  m.map->UpdateMarkers();
  EXPECT_NEAR(m.IconAt(M::MarkerType::Waypoint, id).x, -50, 1e-2f);
  EXPECT_NEAR(m.IconAt(M::MarkerType::Waypoint, id).y, 0, 1e-2f);
  // Turning off the rotation leaves offsets as they are in the world.
  m.camera->DoRotate = false;
  // The camera is still yawed by 90 degrees here, so the return to (0, 50) comes from DoRotate
  // alone.
  m.map->UpdateMarkers();
  EXPECT_NEAR(m.IconAt(M::MarkerType::Waypoint, id).y, 50, 1e-3f);
}

// An arrow that points up in its art turns to point away from the centre, in all eight directions,
// straight ahead and behind included (where the look-at runs along the map's up axis).
TEST(Minimap, RotateAwayPointsOutwardAllRound) {
  struct Case {
    float x, z;
    float roll;
  };
  // A positive roll turns the arrow anticlockwise, so a marker to the east (1, 0) needs -90 and
  // one to the west 90.
  const Case dirs[] = {{0, 1, 0},    {1, 1, -45},   {1, 0, -90}, {1, -1, -135},
                       {0, -1, 180}, {-1, -1, 135}, {-1, 0, 90}, {-1, 1, 45}};
  // At a radius of 120, the first distance lies inside the map and the second is pinned to the
  // rim. The roll has to be the same for both.
  for (float distance : {60.0f, 5000.0f}) {
    for (const Case& d : dirs) {
      SCOPED_TRACE(testing::Message() << "distance " << distance << " towards " << d.x << ", " << d.z);
      Map m;
      m.map->ZoomLevel = 1;
      m.camera->DoRotate = false;
      // Scales diagonals to the asked distance: (1, 1) at 60 becomes about (42.4, 42.4).
      const float n = std::hypot(d.x, d.z);
      const int id = m.map->CreateMarker(M::MarkerType::LandingZone, true, true, true, M::MarkerStates::Hidden,
                                         M::MarkerSprites::LandingZone, M::MarkerSprites::DefaultOffScreen,
                                         {d.x / n * distance, 0, d.z / n * distance}, {1, 1, 1}, Color::White());
      m.map->UpdateMarkers();
      const float roll = m.Roll(M::MarkerType::LandingZone, id);
      EXPECT_FALSE(std::isnan(roll));
      EXPECT_LT(AngleGap(roll, d.roll), 0.05f) << roll;
    }
  }
}

TEST(Minimap, AnUnchangedMapWritesNothing) {
  Map m;
  m.map->ZoomLevel = 1.2f;
  m.Heading(30);
  // About 985 units away, this marker is pinned to the rim, while the next two lie inside. The
  // still map is thus tested on both paths.
  m.map->CreateMarker(M::MarkerType::Waypoint, true, false, true, M::MarkerStates::Hidden, M::MarkerSprites::Waypoint,
                      M::MarkerSprites::DefaultOffScreen, {400, 0, 900}, {1, 1, 1}, Color::White());
  m.map->CreateMarker(M::MarkerType::Collectable, {20, 0, -10});
  m.map->CreateMarker(M::MarkerType::LandingZone, true, true, {-50, 0, 60}, {1.75f, 1.75f, 1.75f}, Color::White());
  m.map->UpdateMarkers();
  // The first pass has to write, as the icons are new. The second must leave this count alone.
  const long first = m.map->WidgetWrites;
  EXPECT_GT(first, 0);
  m.map->UpdateMarkers();
  EXPECT_EQ(m.map->WidgetWrites, first);
  // Id 0 is the collectable, although it was created second, because ids are counted per type.
  m.map->SetMarkerColor(M::MarkerType::Collectable, 0, Color(1, 1, 0));
  m.map->UpdateMarkers();
  EXPECT_EQ(m.map->WidgetWrites, first + 1) << "only the colour";
}

TEST(Minimap, TheUpdateWaitsForItsInterval) {
  Map m;
  m.map->UpdateFrequency = 0.1f;
  m.map->UpdatingEnabled = true;
  const int id = m.map->CreateMarker(M::MarkerType::Waypoint, {10, 0, 10});
  m.world.Step(2);  // 0.04 s
  EXPECT_EQ(m.Marker(M::MarkerType::Waypoint, id).State, M::MarkerStates::Hidden);
  // Six steps of 0.02 s make 0.12 s, past the interval of 0.1 s.
  m.world.Step(4);
  EXPECT_EQ(m.Marker(M::MarkerType::Waypoint, id).State, M::MarkerStates::Visible);
}

// One tap of the defaults (1, limits 0.5 and 5, steps of 2) used to reach -1 and then 0.
TEST(Minimap, ZoomStepsStopOnTheLimits) {
  struct Case {
    float from;
    bool in;
    float to;
  };
  // Zooming in lowers the level. From 3, a step of 2 gives 1; from 4 outwards it would give 6 and
  // stops at 5.
  const Case cases[] = {{1, true, 0.5f}, {0.5f, true, 0.5f}, {0.6f, true, 0.5f}, {4, false, 5},
                        {5, false, 5},   {4.9f, false, 5},   {1, false, 3},      {3, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.in ? " in" : " out"));
    Map m;
    m.map->ZoomLevel = c.from;
    c.in ? m.map->ZoomIn(2) : m.map->ZoomOut(2);
    EXPECT_FLOAT_EQ(m.map->ZoomLevel, c.to);
  }
}

TEST(Minimap, SettersIgnoreIdsOutsideTheListAndClearingStartsAgainAtZero) {
  Map m;
  const int a = m.map->CreateMarker(M::MarkerType::Waypoint, {1, 0, 1});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(m.map->CreateMarker(M::MarkerType::Waypoint, {2, 0, 2}), 1);
  // With ids 0 and 1 in use, 2 is the first one past the end and -1 the first one before the
  // start.
  for (int bad : {-1, 2, 99}) {
    m.map->SetMarkerState(M::MarkerType::Waypoint, M::MarkerStates::Visible, bad, true);
    m.map->SetMarkerSprite(M::MarkerType::Waypoint, bad, M::MarkerSprites::Collectable);
    m.map->SetMarkerLocation(M::MarkerType::Waypoint, bad, {9, 9, 9});
    m.map->SetMarkerAlwaysVisible(M::MarkerType::Waypoint, bad, true);
  }
  EXPECT_EQ(m.map->MarkerCount(M::MarkerType::Waypoint), 2);
  EXPECT_EQ(m.Marker(M::MarkerType::Waypoint, 0).Sprite, M::MarkerSprites::Default);
  m.map->ClearMarkers(M::MarkerType::Waypoint);
  EXPECT_EQ(m.map->MarkerCount(M::MarkerType::Waypoint), 0);
  // The new marker gets id 0 again, so an id kept from before a clear would now name a different
  // marker.
  EXPECT_EQ(m.map->CreateMarker(M::MarkerType::Waypoint, {3, 0, 3}), 0);
  // A pool: the given places, then the origin past the end of the list.
  const std::vector<Vector3> rings = {{5, 0, 5}, {6, 0, 6}};
  m.map->CreateMarkerPool(M::MarkerType::Collectable, 3, &rings, M::MarkerSprites::GoldRing);
  // Must be an ASSERT, since the lines below read entries 1 and 2 through the unchecked Marker
  // helper.
  ASSERT_EQ(m.map->MarkerCount(M::MarkerType::Collectable), 3);
  EXPECT_EQ(m.Marker(M::MarkerType::Collectable, 1).Location, Vector3(6, 0, 6));
  EXPECT_EQ(m.Marker(M::MarkerType::Collectable, 2).Location, Vector3());
  EXPECT_EQ(m.Marker(M::MarkerType::Collectable, 2).Sprite, M::MarkerSprites::GoldRing);
}

TEST(Minimap, ASpriteOutsideTheNamesKeepsTheIconAndSaysSoOnce) {
  Map m;
  Log::SetEcho(false);
  Log::Capture capture;
  const int id = m.map->CreateMarker(M::MarkerType::Waypoint, {10, 0, 10});
  m.map->UpdateMarkers();
  // The first update gives the icon a valid sprite, so there is something to keep when the bad
  // value arrives.
  ASSERT_EQ(m.Icon(M::MarkerType::Waypoint, id).SpriteName(), "dot");
  m.map->SetMarkerSprite(M::MarkerType::Waypoint, id, static_cast<M::MarkerSprites>(12));
  m.map->UpdateMarkers();
  // The second update meets the same bad value and must not log it again.
  m.map->UpdateMarkers();
  EXPECT_EQ(m.Icon(M::MarkerType::Waypoint, id).SpriteName(), "dot");
  int said = 0;
  // Adds 1 for each captured entry that mentions the list, and leaves other log lines out of the
  // count.
  for (const auto& e : capture.Entries()) said += e.Message.find("MarkerSpriteNames") != std::string::npos;
  EXPECT_EQ(said, 1);
}
