/*
 * Starts test flights and checks the aircraft, the camera and the ground under them. Most tests
 * share a fixture that starts a game in this process; its Fly drives a TestFlight frame by frame
 * until it has started or failed, after which the tests step the game and read its managers. Other
 * tests cast rays at the island and the sea, or compare the coarse and fine map chunks. The last
 * two run the game apart from the fixture: one through RunHeadless for its report, the other as a
 * separate process whose screenshot is judged by its colours.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "app/GameRun.h"
#include "app/TestFlight.h"
#include "content/scene/FlightWorld.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/LevelManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PngFile.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "views/CameraFollow.h"
#include "world/MapChunkManager.h"
#include "world/data/WorldData.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
fs::path TempDir(const std::string& tag) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("tervalis-" + tag + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

// Where a point lies on a runway: along its heading from the centre, and across it.
struct RunwayPlace {
  float along, across;
};
// Projects the offset from the runway's centre onto two level axes; height plays no part. Headings
// turn from +z towards +x: at heading 90 an offset of x 100, z 5 gives along 100 and across -5.
RunwayPlace OnRunway(const RunwaySiteData& r, const Vector3& p) {
  const float rad = r.Heading * Mathf::Deg2Rad;
  const Vector3 d = p - r.Position;
  return {d.x * std::sin(rad) + d.z * std::cos(rad), d.x * std::cos(rad) - d.z * std::sin(rad)};
}

class TestFlightGame : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
  }
  void TearDown() override { Log::SetEcho(true); }
  // Needs content whose first airport has at least one runway.
  const RunwaySiteData& FirstRunway() const { return game.Content().Airports.front().Runways.front(); }
  // Runs the test flight's start as the game loop does, a frame at a time.
  bool Fly(int planeId, std::string& failure) {
    TestFlight flight(planeId);
    // At most five frames are tried. If the flight has neither started nor failed by then, the
    // result is false with an empty failure text.
    for (int i = 0; i < 5 && !flight.Started() && flight.Failure().empty(); ++i) {
      // Update comes before the frame is stepped, so the game works through each stage of the
      // start before the next Update.
      flight.Update(game.Content().Airports);
      game.Step(1);
    }
    failure = flight.Failure();
    return flight.Started();
  }
  GameHarness game;
};
}  // namespace

TEST_F(TestFlightGame, StartsOnTheFirstRunwayWithTheEngineOffAndTheChaseCamera) {
  std::string failure;
  ASSERT_TRUE(Fly(0, failure)) << failure;
  // Gives the aircraft time to settle on its wheels before its position and speed are read.
  game.Step(60);
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm->CurrentFlightHandler();
  ASSERT_NE(fh, nullptr);
  EXPECT_EQ(PlaneManager::Instance->CurrentPlane, 0);
  EXPECT_TRUE(fh->GetGameObject().ActiveInHierarchy());
  EXPECT_EQ(LevelManager::Instance->ActiveLevelState, LevelManager::PlayerLevelStates::Ingame);
  EXPECT_TRUE(fm->IsControllable);
  EXPECT_FALSE(fm->IsCrashed);
  EXPECT_FALSE(fm->IsEngineStarted);
  EXPECT_TRUE(fm->IsOnGround);
  EXPECT_FLOAT_EQ(ThrottleStateHandler::Instance->GetThrottle(ThrottleStateHandler::ThrottleType::Middle), 0);
  EXPECT_TRUE(MenuScreenManager::Instance->IsScreenOpen(MenuScreenManager::ScreenNames::Ingame));
  EXPECT_FALSE(MenuScreenManager::Instance->IsScreenOpen(MenuScreenManager::ScreenNames::Intro));

  // Near the threshold, on the centre line, facing down the runway, resting on it.
  const RunwaySiteData& r = FirstRunway();
  const Vector3 p = fh->GetTransform().Position();
  const RunwayPlace at = OnRunway(r, p);
  // Along is negative on the near half of the runway. On one 2000 long, the aircraft would have to
  // stand between -1000 and -850.
  EXPECT_LT(at.along, -r.Length * 0.5f + 150);
  EXPECT_GT(at.along, -r.Length * 0.5f);
  EXPECT_LT(std::fabs(at.across), 1.0f);
  EXPECT_NEAR(p.y, r.Position.y, 4.0f);
  const Vector3 nose = fh->GetTransform().Forward();
  // With x as the first argument the angle is measured from +z, as headings are. The result lies
  // between -180 and 180, so the runway's heading must be given in that range too.
  EXPECT_NEAR(std::atan2(nose.x, nose.z) * Mathf::Rad2Deg, r.Heading, 1.0f);
  EXPECT_LT(fh->SelfRigidbody->Velocity().Magnitude(), 0.5f);
  // A kinematic body would hold its place whatever the forces, and the low speed above would prove
  // nothing.
  EXPECT_FALSE(fh->SelfRigidbody->IsKinematic());

  // The chase camera is behind it, looking at it.
  CameraFollow* cam = CameraFollow::Instance;
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->FH.Get(), fh);
  const Vector3 c = cam->GetTransform().Position();
  // The vector from camera to aircraft, measured along the nose: more than 5 means the camera is
  // at least that far behind.
  EXPECT_GT(Vector3::Dot(p - c, nose), 5);
  // A dot product above 0.99 keeps the view within about 8 degrees of the aircraft.
  EXPECT_GT(Vector3::Dot(cam->GetTransform().Forward(), (p - c).Normalized()), 0.99f);

  // The pilot has it: the engine starts and full throttle rolls it down the runway.
  fm->ToggleEngine(false);
  ThrottleStateHandler::Instance->SetThrottle(1, ThrottleStateHandler::ThrottleType::Middle);
  game.Step(600);
  EXPECT_TRUE(fm->IsEngineStarted);
  EXPECT_FALSE(fm->IsCrashed);
  EXPECT_GT(fh->PlaneSpeed, 10);
  // Measured from the place where it stood, so the roll must cover more than 100 along the runway
  // and not merely end far down it.
  EXPECT_GT(OnRunway(r, fh->GetTransform().Position()).along, at.along + 100);
}

TEST_F(TestFlightGame, EveryAircraftStandsOnTheRunwayUnharmed) {
  const RunwaySiteData& r = FirstRunway();
  // The same game goes on through the loop, so each start must also put away the aircraft flown
  // before it.
  for (int id = 0; id < PlaneManager::Instance->TotalPlanes; ++id) {
    SCOPED_TRACE(id);
    std::string failure;
    ASSERT_TRUE(Fly(id, failure)) << failure;
    game.Step(90);
    FlightManager* fm = FlightManager::Instance;
    FlightHandler* fh = fm->CurrentFlightHandler();
    ASSERT_NE(fh, nullptr);
    EXPECT_FALSE(fm->IsCrashed);
    EXPECT_TRUE(fm->IsOnGround);
    EXPECT_TRUE(fm->IsControllable);
    const Vector3 p = fh->GetTransform().Position();
    EXPECT_LT(std::fabs(OnRunway(r, p).across), 1.0f);
    EXPECT_NEAR(p.y, r.Position.y, 8.0f);
    EXPECT_LT(fh->SelfRigidbody->Velocity().Magnitude(), 0.5f);
    EXPECT_FALSE(fh->SelfRigidbody->IsKinematic());
    // Only the flown aircraft is out of the hangar.
    int active = 0;
    // Empty entries in the list count as not active.
    for (auto& h : fm->FlightHandlerList) active += h && h->GetGameObject().ActiveInHierarchy() ? 1 : 0;
    EXPECT_EQ(active, 1);
  }
}

TEST_F(TestFlightGame, AnAircraftThatDoesNotExistIsRefused) {
  // One below the first aircraft, one just past the last, and one far beyond.
  for (int id : {-1, 12, 99}) {
    std::string failure;
    EXPECT_FALSE(Fly(id, failure)) << id;
    EXPECT_NE(failure.find("no aircraft"), std::string::npos) << failure;
  }
  // A refused start must leave the game in the menu.
  EXPECT_EQ(LevelManager::Instance->ActiveLevelState, LevelManager::PlayerLevelStates::Menu);
}

// The island under the flight: every runway lies on flat ground at its airport's height, the
// land has relief, and the sea lies all around.
TEST_F(TestFlightGame, TheIslandIsFlatUnderEveryRunwayWithSeaAllAround) {
  const uint32_t ground = FlightManager::Instance->GroundLayerMask;
  const int terrain = Layers::NameToLayer("Terrain");
  // The ray starts at height 3000 and ends at -1000. Triggers are ignored, so only solid ground or
  // solid water can answer.
  auto groundAt = [&](float x, float z, RaycastHit& hit) {
    return Physics::Raycast({x, 3000, z}, Vector3::Down(), hit, 4000, ground, QueryTriggers::Ignore);
  };
  for (const AirportSiteData& a : game.Content().Airports)
    for (const RunwaySiteData& r : a.Runways) {
      SCOPED_TRACE(r.Name);
      const float rad = r.Heading * Mathf::Deg2Rad;
      // The same two axes that OnRunway projects onto, here as unit vectors to walk along the
      // runway and across it.
      const Vector3 along(std::sin(rad), 0, std::cos(rad)), across(std::cos(rad), 0, -std::sin(rad));
      // Fifteen points on each runway; the factors of 0.5 reach its very ends and edges.
      for (float u : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f})
        for (float v : {-0.5f, 0.0f, 0.5f}) {
          const Vector3 p = r.Position + along * (u * r.Length) + across * (v * r.Width);
          RaycastHit hit;
          // Has to stop the test on a miss, because the hit's object is used on the next line.
          ASSERT_TRUE(groundAt(p.x, p.z, hit)) << u << " " << v;
          EXPECT_EQ(hit.gameObject->Layer(), terrain);
          EXPECT_NEAR(hit.point.y, r.Position.y, 0.05f) << u << " " << v;
        }
    }

  // Heights found on a walk across the island: sea at the edges, hills and mountains inland.
  float highest = -1000;
  // A height exactly at sea level counts as sea.
  int sea = 0, land = 0;
  // 42 positions on each axis, 1764 rays in total. Points where nothing solid is hit are skipped
  // and count as neither sea nor land.
  for (float x = -41000; x <= 41000; x += 2000)
    for (float z = -41000; z <= 41000; z += 2000) {
      RaycastHit hit;
      if (!groundAt(x, z, hit)) continue;
      highest = std::fmax(highest, hit.point.y);
      (hit.point.y <= WorldGrid::SeaLevel ? sea : land)++;
    }
  EXPECT_GT(highest, 1000);
  EXPECT_LE(highest, WorldGrid::MaxHeight);
  EXPECT_GT(sea, 600);
  EXPECT_GT(land, 600);
  // The sea all round, inside the map and beyond it.
  for (Vector3 point : {Vector3(41000, 0, 41000), Vector3(-41000, 0, 41000), Vector3(0, 0, -39000),
                        Vector3(-39000, 0, 0), Vector3(60000, 0, 0)}) {
    RaycastHit hit;
    // Unlike groundAt, this call leaves the handling of triggers at its default, and the water
    // itself has to answer.
    ASSERT_TRUE(Physics::Raycast(point + Vector3(0, 500, 0), Vector3::Down(), hit, 1000, ground));
    EXPECT_TRUE(hit.gameObject->HasTag("Water"));
    EXPECT_EQ(hit.gameObject->Layer(), Layers::NameToLayer("Water"));
    EXPECT_NEAR(hit.point.y, WorldGrid::SeaLevel, 0.05f);
  }
}

TEST_F(TestFlightGame, FinerChunksDrawMoreOverTheSameCollider) {
  Engine& engine = game.GetEngine();
  for (auto [x, y] : {std::pair{3, 4}, std::pair{0, 0}, std::pair{6, 2}}) {
    const std::string low = MapChunkManager::ChunkName("PRELOAD", x, y), high = MapChunkManager::ChunkName("LOD", x, y);
    SCOPED_TRACE(high);
    const TemplateBuilder* lowT = engine.GetResources().FindTemplate(low);
    const TemplateBuilder* highT = engine.GetResources().FindTemplate(high);
    ASSERT_TRUE(lowT && highT);
    GameObject* a = engine.GetScene().Instantiate(*lowT);
    GameObject* b = engine.GetScene().Instantiate(*highT);
    auto* ca = a->GetComponentInChildren<HeightfieldCollider>();
    auto* cb = b->GetComponentInChildren<HeightfieldCollider>();
    ASSERT_TRUE(ca && cb);
    // With equal heights the ground an aircraft touches stays the same whichever of the two chunks
    // is loaded.
    EXPECT_EQ(ca->Data()->Heights, cb->Data()->Heights);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ASSERT_EQ(ra == nullptr, rb == nullptr);  // a cell under the sea draws nothing in either
    // The fine mesh must have more than three times the triangles of the coarse one.
    if (ra) { EXPECT_GT(rb->GetMesh()->TriangleCount(), ra->GetMesh()->TriangleCount() * 3); }
    // Both copies are removed at once, so they do not pile up in the scene from one cell to the
    // next.
    engine.GetScene().DestroyImmediate(a);
    engine.GetScene().DestroyImmediate(b);
  }
}

TEST_F(TestFlightGame, TheSeaCarriesSeaplanesOnly) {
  // The first seaplane in the content, or -1 if there is none, which the check below turns into a
  // failure.
  const int seaplane = [&] {
    for (int id = 0; id < static_cast<int>(game.Content().Planes.size()); ++id)
      if (game.Content().Planes[static_cast<size_t>(id)].IsSeaPlane) return id;
    return -1;
  }();
  ASSERT_GE(seaplane, 0);
  const uint32_t ground = FlightManager::Instance->GroundLayerMask;
  // Ignoring triggers makes this true only while the water has a solid collider at that spot.
  auto solidSea = [&] {
    RaycastHit hit;
    return Physics::Raycast({0, 100, -38000}, Vector3::Down(), hit, 200, ground, QueryTriggers::Ignore) &&
           hit.gameObject->HasTag("Water");
  };
  std::string failure;
  // Aircraft 0 flies again after the seaplane to show that the sea stops being solid once a
  // landplane is back. The seaplane's own start follows a crash.
  for (int id : {0, seaplane, 0}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(Fly(id, failure)) << failure;
    EXPECT_EQ(solidSea(), id == seaplane);
    // Let down onto the open sea: the seaplane floats on its floats, any other aircraft is lost.
    FlightManager* fm = FlightManager::Instance;
    FlightHandler* fh = fm->CurrentFlightHandler();
    const Vector3 above(300, 12, -38200);
    fh->GetTransform().SetPositionAndRotation(above, Quaternion::Identity());
    // The body is moved together with the transform, so that physics and scene agree on where the
    // aircraft is when the next frame runs.
    fh->SelfRigidbody->SetPosition(above);
    fh->SelfRigidbody->SetRotation(Quaternion::Identity());
    fh->SelfRigidbody->SetVelocity({0, -2, 0});
    fh->PrevPlanePosition = above;  // a move, not a pass through the hills in between
    game.Step(180);
    const float y = fh->GetTransform().Position().y;
    // Afloat means above the water but less than 8 over it, and almost at rest, so neither sinking
    // nor bouncing away would pass.
    if (id == seaplane) {
      EXPECT_FALSE(fm->IsCrashed);
      EXPECT_GT(y, WorldGrid::SeaLevel);
      EXPECT_LT(y, WorldGrid::SeaLevel + 8);
      EXPECT_LT(fh->SelfRigidbody->Velocity().Magnitude(), 1.0f);
    } else {
      EXPECT_TRUE(fm->IsCrashed);
      EXPECT_EQ(LevelManager::Instance->LastFailureReason, LevelManager::FailureReason::Crashed);
    }
  }
}

TEST(TestFlightRun, HeadlessFlightReportsTheAircraftAndSavesNothing) {
  Log::SetEcho(false);
  fs::path dir = TempDir("fly");
  RunOptions o;
  // The folder is new and empty, so anything found in it afterwards was written by this run.
  o.DataDir = dir;
  o.FlyPlane = 9;
  if (const char* src = std::getenv("TV_SOURCE_DIR")) o.ContentDir = fs::path(src) / "content";
  RunReport r = RunHeadless(o);
  EXPECT_TRUE(r.Failure.empty()) << r.Failure;
  EXPECT_EQ(r.Values["flight"], "started");
  EXPECT_EQ(r.Values["aircraft"], "9");
  EXPECT_EQ(r.Values["aircraft_active"], "true");
  EXPECT_EQ(r.Values["controllable"], "true");
  EXPECT_EQ(r.Values["engine"], "off");
  EXPECT_EQ(r.Values["level_state"], "Ingame");
  // The lent aircraft and the flight leave the saved game alone.
  EXPECT_TRUE(fs::is_empty(dir)) << "the test flight wrote to the data folder";

  // Only the aircraft changes; 12 is the first number past the last one.
  o.FlyPlane = 12;
  RunReport bad = RunHeadless(o);
  EXPECT_NE(bad.Failure.find("no aircraft 12"), std::string::npos) << bad.Failure;
  fs::remove_all(dir);
  Log::SetEcho(true);
}

// What a person sees on the first frames of a test flight: sky above, grass beside the runway,
// the dark runway below, drawn by the real renderer with no display.
TEST(TestFlightRun, ScreenshotShowsSkyAboveGrassAndTheRunway) {
  fs::path exe = fs::path(TV_BUILD_DIR) / "tervalis";
  ASSERT_TRUE(fs::exists(exe));
  fs::path dir = TempDir("flyshot");
  fs::path shot = dir / "flight.png", out = dir / "out.txt";
  std::string content;
  if (const char* src = std::getenv("TV_SOURCE_DIR"))
    content = " --content '" + (fs::path(src) / "content").string() + "'";
  // Both output streams go to one file, so the message about missing rendering is found whichever
  // of them it was printed to.
  std::string cmd = "'" + exe.string() + "' --headless --fly 0 --frames 20 --data-dir '" + dir.string() +
                    "' --screenshot '" + shot.string() + "'" + content + " > '" + out.string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Looked for before the exit status is checked, so a machine without offscreen rendering skips
  // the test instead of failing it.
  if (text.find("No window and no offscreen rendering") != std::string::npos) {
    fs::remove_all(dir);
    GTEST_SKIP() << "No offscreen OpenGL";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  Image img;
  ASSERT_TRUE(ReadPng(shot.string(), img));
  ASSERT_GT(img.Width, 100);
  ASSERT_GT(img.Height, 100);
  // The fraction of pixels in a rectangle that satisfy the test. The right and bottom edges are
  // excluded, and the rectangle must not be empty because its pixel count is the divisor.
  auto share = [&](int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) {
    long n = 0, hits = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) hits += pred(img.At(x, y)) ? 1 : 0;
    return static_cast<double>(hits) / static_cast<double>(n);
  };
  std::set<uint32_t> colours;
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x) {
      const uint8_t* p = img.At(x, y);
      // Keeps the top five bits of each channel, so close shades count as one: 200 and 207 both
      // become 25. More than 50 different values rules out a blank or flat picture.
      colours.insert(static_cast<uint32_t>((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)));
    }
  EXPECT_GT(colours.size(), 50u);
  const int w = img.Width, h = img.Height;
  // The head-up display lies over parts of the picture; these hold around it.
  auto sky = [](const uint8_t* p) { return p[2] > p[0] + 30 && p[2] > 150; };
  // Green has to lead both other channels by more than 10, which grey tarmac and blue sky do not
  // do.
  auto grass = [](const uint8_t* p) { return p[1] > p[0] + 10 && p[1] > p[2] + 10; };
  // Dark in every channel, with red and blue nearly equal, so a dark but tinted surface does not
  // pass.
  auto tarmac = [](const uint8_t* p) { return p[0] < 90 && p[1] < 90 && p[2] < 90 && std::abs(p[0] - p[2]) < 12; };
  EXPECT_GT(share(0, 0, w, h / 2, sky), 0.02);
  // Together with the line above this fails a picture that is upside down: sky is required in the
  // upper half and nearly absent from the lower.
  EXPECT_LT(share(0, h / 2, w, h, sky), 0.005);
  EXPECT_GT(share(0, 0, w, h, grass), 0.1);
  // Below the aircraft, down the middle, the runway.
  EXPECT_GT(share(w * 2 / 5, h * 2 / 3, w * 3 / 5, h * 4 / 5, tarmac), 0.8);
  fs::remove_all(dir);
}
