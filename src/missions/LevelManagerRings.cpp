// The ring hunt of the free flights: which candidates become this flight's rings, their minimap
// markers, and the authoring operations that make the candidates.
#include <algorithm>
#include <string>

#include "missions/CollectableHandler.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
using M = MinimapManager;
// How many positions GenerateRandomRingPositions tries to find.
constexpr int kCandidates = 250;
constexpr float kClearance = 60;  // the least height of a candidate over what lies below it

// Takes the reference itself, so a container made here is stored in the caller's field and found
// again by the next call.
GameObject* Container(Scene& scene, Ref<GameObject>& container) {
  if (!container) container = scene.CreateObject("Ring Container");
  return container.Get();
}
}  // namespace

// Draws without repeats and replaces the list with the result in random order. Positions not drawn
// are gone: 250 candidates with a limit of 40 leave 40. A negative limit keeps them all and just
// shuffles them.
void LevelManager::RandomizeRingPositions(int limit) {
  const int count = static_cast<int>(CollectableRingPositions.size());
  // More rings than candidates left draws them all.
  const int m = limit < 0 ? count : std::min(limit, count);
  std::vector<Vector3> drawn;
  drawn.reserve(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    const int at = Random::Shared().Range(0, static_cast<int>(CollectableRingPositions.size()));
    drawn.push_back(CollectableRingPositions[static_cast<size_t>(at)]);
    // Removing each drawn position keeps two rings from landing on the same spot.
    CollectableRingPositions.erase(CollectableRingPositions.begin() + at);
  }
  CollectableRingPositions = std::move(drawn);
}

// Creates the rings of a free flight with their markers; any other level merely has its
// collectable markers cleared. QuitLevel destroys what is created here.
void LevelManager::PlaceRingsForLevel() {
  MinimapManager* map = MinimapManager::Instance;
  if (!IsLevelFreeFlight(ActiveLevelID)) {
    if (map) map->ClearMarkers(M::MarkerType::Collectable);
    return;
  }
  const SaveDataManager* sdm = SaveDataManager::Instance;
  const int collected = sdm ? sdm->PlayerAnalytics.TotalRingsCollected : 0;
  // Rings already collected are not offered again: of 100 with 30 collected, 70 are drawn. The
  // floor of 0 matters, as a negative limit would draw every candidate.
  RandomizeRingPositions(std::max(0, TotalRings - collected));
  TV_ERR_FAIL_COND_MSG(!CollectableRing, "LevelManager: no CollectableRing template for the free flight's rings");
  GameObject* container = Container(GetScene(), RingContainer);
  for (size_t i = 0; i < CollectableRingPositions.size(); ++i) {
    const Vector3& at = CollectableRingPositions[i];
    GameObject* ring = GetScene().Instantiate(CollectableRing, at, Quaternion::Identity());
    if (!ring) continue;
    ring->GetTransform().SetParent(&container->GetTransform(), true);
    // This list is how QuitLevel finds the rings again.
    CollectableRings.emplace_back(ring);
    CollectableHandler* handler = ring->GetComponent<CollectableHandler>();
    // The id is the ring's place in this flight's draw, so it names a different position the next
    // time.
    if (handler) handler->RingID = static_cast<int>(i);
    if (!map) continue;
    const int marker = map->CreateMarker(M::MarkerType::Collectable, false, false, false, M::MarkerStates::Hidden,
                                         M::MarkerSprites::GoldRing, M::MarkerSprites::GoldRing, at,
                                         {1.25f, 1.25f, 1.25f}, Color(1, 0.85f, 0.3f, 0.9f));
    if (handler) handler->MarkerID = marker;
  }
}

void LevelManager::CleanupStartingRings() {
  for (const Ref<GameObject>& ring : StartingCollectableRings)
    if (GameObject* r = ring.Get()) GetScene().Destroy(r);
  StartingCollectableRings.clear();
}

// Authoring step that replaces the candidates with random points in the air, tested against
// RingCollisionLayers. It gives up after 250 * 400 = 100000 tries and then keeps what it has
// found.
void LevelManager::GenerateRandomRingPositions() {
  CollectableRingPositions.clear();
  Random& random = Random::Shared();
  // Bounded: a mask that rejects everything must not hang the authoring run.
  for (int tries = 0; static_cast<int>(CollectableRingPositions.size()) < kCandidates && tries < kCandidates * 400;
       ++tries) {
    const Vector3 p(static_cast<float>(random.Range(-30000, 30000)), static_cast<float>(random.Range(100, 2000)),
                    static_cast<float>(random.Range(-30000, 30000)));
    // Rejects points with anything within 10 units, so a ring does not sit in a hillside or a
    // building.
    if (Physics::CheckSphere(p, 10, RingCollisionLayers, QueryTriggers::Collide)) continue;
    RaycastHit below;
    // There must be something below. A point that lies under the terrain or beyond its edge finds
    // nothing and is dropped.
    if (!Physics::Raycast(p, Vector3::Down(), below, 100000, RingCollisionLayers, QueryTriggers::Collide)) continue;
    // A point 45 above a roof is rejected; one exactly 60 above it is kept.
    if (below.distance < kClearance) continue;
    CollectableRingPositions.push_back(p);
  }
  if (static_cast<int>(CollectableRingPositions.size()) < kCandidates)
    Log::Error("Only " + std::to_string(CollectableRingPositions.size()) + " ring positions were found");
}

// Shows the candidates as objects that can be moved by hand. They are added in list order, which
// is how CopyRingsFromScene matches them.
void LevelManager::AddRingsToScene() {
  GameObject* container = Container(GetScene(), RingContainer);
  TV_ERR_FAIL_COND_MSG(!CollectableRing, "LevelManager: no CollectableRing template to show the ring positions");
  for (const Vector3& at : CollectableRingPositions)
    if (GameObject* ring = GetScene().Instantiate(CollectableRing, &container->GetTransform())) {
      ring->GetTransform().SetPosition(at);
      DebugRingsInScene.emplace_back(ring);
    }
}

// Takes the moved positions back by index, so both lists must have the same length. A ring deleted
// from the scene leaves its old position unchanged.
void LevelManager::CopyRingsFromScene() {
  if (DebugRingsInScene.size() != CollectableRingPositions.size()) {
    Log::Error("Ring count does not match debug ring count in scene!");
    return;
  }
  for (size_t i = 0; i < DebugRingsInScene.size(); ++i)
    if (GameObject* ring = DebugRingsInScene[i].Get()) CollectableRingPositions[i] = ring->GetTransform().Position();
}

// Destroying the container takes the rings below it along. Moved positions are lost unless
// CopyRingsFromScene ran first.
void LevelManager::RemoveRingsFromScene() {
  if (GameObject* container = RingContainer.Get()) GetScene().DestroyImmediate(container);
  RingContainer.Reset();
  DebugRingsInScene.clear();
}

}  // namespace tv
