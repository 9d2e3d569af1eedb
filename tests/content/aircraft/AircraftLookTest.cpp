/*
 * Dresses built aircraft with their drawn models and checks that the look stays tied to the part
 * tree: mesh budgets, a mesh for each part, parts that break off or are hidden, and the
 * propeller's change from blades to disc. The models come from the real content file, the part
 * tree from AircraftBuilder. Building comes before dressing, because the look is made on the
 * finished tree; mesh nodes are then matched to parts by object pointer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/aircraft/AircraftBuilder.h"
#include "content/aircraft/AircraftLook.h"
#include "content/aircraft/PropellerLook.h"
#include "content/data/AircraftModelLoader.h"
#include "flight/PlanePartHandler.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/PartsRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/flight/FlightWorld.h"

using namespace tv;

namespace {
// Falls back to the working directory when TV_SOURCE_DIR is not set. A load error is thrown, which
// fails the calling test with the loader's message instead of going on with an empty list.
std::vector<AircraftModelData> Models() {
  const char* src = std::getenv("TV_SOURCE_DIR");
  auto m = LoadAircraftModels(std::filesystem::path(src ? src : ".") / "content" / "models.json", 12);
  if (!m.Ok()) throw std::runtime_error(m.Error);
  return m.Value;
}

// The pointers lead into the scene of engine, so they are good only while this object lives.
struct Dressed {
  Engine engine;
  GameObject* root = nullptr;
  PartsRenderer* look = nullptr;
  PartStorage* parts = nullptr;
};

void Dress(Dressed& d, int id, const RosterContent& roster, const std::vector<AircraftModelData>& models) {
  d.root = AircraftBuilder::Build(d.engine.GetScene(), id, roster.Planes[static_cast<size_t>(id)],
                                  std::make_shared<PhysicsMaterial>());
  d.look = AircraftLook::Dress(*d.root, models[static_cast<size_t>(id)]);
  d.parts = &d.root->GetComponent<PlanePartHandler>()->PlaneParts;
}

// Gives -1 for an object that has no node. Check for that before indexing with the result, because
// cast to size_t it becomes a huge number.
int NodeIndex(const PartsRenderer& r, const GameObject* o) {
  for (int i = 0; i < r.NodeCount(); ++i)
    if (r.Node(i) == o) return i;
  return -1;
}
}  // namespace

TEST(AircraftLook, EveryAircraftKeepsItsBudgetAndEveryPartHasItsOwnMesh) {
  const RosterContent roster = TestRoster();
  const auto models = Models();
  for (int id = 0; id < 12; ++id) {
    SCOPED_TRACE("aircraft " + std::to_string(id));
    Dressed d;
    Dress(d, id, roster, models);
    ASSERT_NE(d.look, nullptr);
    const Mesh& mesh = *d.look->GetMesh();
    EXPECT_LE(mesh.TriangleCount(), 20000u);
    int drawCalls = 0;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) drawCalls += mesh.GetSubMesh(s).IndexCount > 0;
    EXPECT_LE(drawCalls, 12);
    EXPECT_GE(drawCalls, 2) << "skin and glass";
    const float width = d.parts->BodyMiddle.Part->GetComponent<BoxCollider>()->Size().x;
    d.parts->ForEach([&](PartData& p, int) {
      GameObject* o = p.Part.Get();
      if (!o) return;
      const int n = NodeIndex(*d.look, o);
      // ASSERT_GE returns from this lambda only, so a part without a mesh is reported and the
      // remaining parts are still checked.
      ASSERT_GE(n, 0) << o->Name() << " has no mesh";
      EXPECT_TRUE(d.look->HasVertices(n)) << o->Name();
      // What is drawn stays near what collides: inside the part's box grown by the margin.
      if (const auto* box = o->GetComponent<BoxCollider>()) {
        const Bounds drawn = d.look->NodeBounds(n);
        const float margin = AircraftLook::DrawMargin(box->Size(), width) + 1e-3f;
        for (int a = 0; a < 3; ++a) {
          EXPECT_GE(drawn.Min()[a], box->Center()[a] - box->Size()[a] * 0.5f - margin) << o->Name() << " axis " << a;
          EXPECT_LE(drawn.Max()[a], box->Center()[a] + box->Size()[a] * 0.5f + margin) << o->Name() << " axis " << a;
        }
      }
    });
  }
}

TEST(AircraftLook, ABrokenOffPartTakesItsMeshAlong) {
  const RosterContent roster = TestRoster();
  const auto models = Models();
  Dressed d;
  Dress(d, 5, roster, models);
  GameObject* wing = d.parts->WingLeft.Part.Get();
  const int n = NodeIndex(*d.look, wing);
  ASSERT_GE(n, 0);
  const Bounds before = d.look->WorldBounds();
  // Off it goes, far to the left: the mesh follows the part, not the aircraft.
  wing->GetTransform().SetParent(nullptr, true);
  // A move of 200 must carry the left bound out by more than 150, which leaves 50 to spare in case
  // the wing was not the leftmost piece before.
  wing->GetTransform().SetPosition(wing->GetTransform().Position() + Vector3(-200, 0, 0));
  const Bounds after = d.look->WorldBounds();
  EXPECT_LT(after.Min().x, before.Min().x - 150);
  EXPECT_EQ((*d.look->NodeMatrices())[static_cast<size_t>(n)], wing->GetTransform().LocalToWorldMatrix());
  // A part that is hidden draws nothing.
  wing->SetActive(false);
  // The result is dropped: the call is here so that the matrices are read after the look has gone
  // over its nodes with the wing hidden.
  d.look->WorldBounds();
  EXPECT_EQ((*d.look->NodeMatrices())[static_cast<size_t>(n)], Matrix4x4::Zero());
}

TEST(AircraftLook, PropellersShowBladesWhenSlowAndADiscWhenFast) {
  const RosterContent roster = TestRoster();
  const auto models = Models();
  Dressed d;
  Dress(d, 9, roster, models);
  GameObject* prop = d.parts->Propeller.Part.Get();
  ASSERT_NE(prop, nullptr);
  auto* look = prop->GetComponent<PropellerLook>();
  ASSERT_NE(look, nullptr);
  Transform* blades = prop->GetTransform().Find(AircraftLook::BladesName);
  Transform* disc = prop->GetTransform().Find(AircraftLook::DiscName);
  ASSERT_TRUE(blades && disc);
  // The speeds rise and then fall again, so Show has to decide from the speed it is given and not
  // from what it showed last.
  for (float speed : {0.0f, 300.0f, 1800.0f, 100.0f}) {
    look->Show(speed);
    const bool fast = speed >= PropellerLook::DiscFromSpeed;
    EXPECT_EQ(disc->GetGameObject().ActiveSelf(), fast) << speed;
    EXPECT_EQ(blades->GetGameObject().ActiveSelf(), !fast) << speed;
  }
  EXPECT_TRUE(d.look->HasVertices(NodeIndex(*d.look, &blades->GetGameObject())));
  EXPECT_TRUE(d.look->HasVertices(NodeIndex(*d.look, &disc->GetGameObject())));
}
