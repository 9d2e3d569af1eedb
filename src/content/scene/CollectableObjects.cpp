/*
 * Builds the two gold pickups, a star and a ring, wholly in code from primitive meshes. Both
 * builders follow the same path: tagged root, trigger sphere, gold visuals as children, then a
 * sparkle, and finally a handler wired to these parts. The order matters because the handler setup
 * looks up the root's rigidbody, so that must already be attached.
 */
#include "content/scene/CollectableObjects.h"

#include <cmath>
#include <memory>

#include "content/scene/MissionObjects.h"
#include "missions/CollectableHandler.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {

namespace {
std::shared_ptr<Material> Gold() {
  auto m = std::make_shared<Material>();
  m->SetMainColor(Color(1, 0.82f, 0.2f, 1));
  return m;
}

// Glints around the collectable, switched on only at high quality.
GameObject* AddSparkle(Scene& scene, Transform* parent, float radius) {
  GameObject* o = scene.CreateObject("Sparkle", parent);
  auto* p = o->AddComponent<ParticleSystem>();
  p->StartColor = Color(1, 0.95f, 0.6f, 0.9f);
  p->StartSize = radius * 0.12f;
  p->StartSpeed = 2;
  p->StartLifetime = 1.2f;
  // With the 1.2 second lifetime, about 17 glints are alive at once (14 * 1.2).
  p->Emission.RateOverTime = 14;
  p->Shape.Radius = radius;
  p->SetSharedMaterial(std::make_shared<Material>(Shaders::ParticlesAdditive));
  p->Play();
  return o;
}

// The rigidbody is looked up on the root itself. A ring adds one before this call; a star has
// none, so the lookup finds nothing for it.
CollectableHandler* AddHandler(GameObject& o, CollectableHandler::CollectableType type, MeshRenderer* look,
                               GameObject* sparkle) {
  auto* h = o.AddComponent<CollectableHandler>();
  h->Type = type;
  h->SelfRenderer = look;
  h->Particles = sparkle;
  h->StarRigidbody = o.GetComponent<Rigidbody>();
  return h;
}
}  // namespace

CollectableHandler* BuildStar(Scene& scene, Transform* parent, const std::string& name, const Vector3& at) {
  // The handler reads its sparkle when it becomes active.
  Scene::Batch batch(scene);
  GameObject* star = scene.CreateObject(name, parent);
  // A world position, whatever the parent's own placement; a ring is left where its parent puts
  // it.
  star->GetTransform().SetPosition(at);
  star->SetTag("Collectable");
  star->AddComponent<SphereCollider>(MissionObjects::StarRadius)->SetIsTrigger(true);
  GameObject* shape = scene.CreateObject("Star Shape", &star->GetTransform());
  const auto gold = Gold();
  auto* look = shape->AddComponent<MeshRenderer>(Mesh::CreateSphere(12, 12, 8), gold);
  // Five points around the core, in the plane it spins about.
  const auto point = Mesh::CreateCapsule(3, 18);
  for (int i = 0; i < 5; ++i) {
    GameObject* p = scene.CreateObject("Point", &shape->GetTransform());
    p->GetTransform().SetLocalEulerAngles({0, 0, 72.0f * static_cast<float>(i)});
    // The offset is turned by the rotation just set, so that must come first. Point 1, at 72
    // degrees, lands about 13.3 sideways and 4.3 up, with its long axis pointing outwards.
    p->GetTransform().SetLocalPosition(p->GetTransform().LocalRotation() * Vector3(0, 14, 0));
    p->AddComponent<MeshRenderer>(point, gold);
  }
  return AddHandler(*star, CollectableHandler::CollectableType::Star, look,
                    AddSparkle(scene, &star->GetTransform(), MissionObjects::StarRadius * 0.6f));
}

GameObject* BuildRing(Scene& scene, Transform* parent) {
  Scene::Batch batch(scene);
  GameObject* ring = scene.CreateObject("Collectable Ring", parent);
  ring->SetTag("Collectable");
  auto* body = ring->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  ring->AddComponent<SphereCollider>(RingRadius)->SetIsTrigger(true);
  // A hoop standing upright, turning about the vertical.
  constexpr int kBeads = 28;
  const auto bead = Mesh::CreateSphere(RingRadius * 0.09f, 8, 6);
  const auto gold = Gold();
  MeshRenderer* first = nullptr;
  for (int i = 0; i < kBeads; ++i) {
    // Bead 7 of 28 is a quarter turn, at (0, 50, 0). The last index is 27, so no bead doubles the
    // first.
    const float a = static_cast<float>(i) * 2 * Mathf::Pi / kBeads;
    GameObject* b = scene.CreateObject("Bead", &ring->GetTransform());
    b->GetTransform().SetLocalPosition({std::cos(a) * RingRadius, std::sin(a) * RingRadius, 0});
    auto* r = b->AddComponent<MeshRenderer>(bead, gold);
    // The handler takes a single renderer, so the first bead's is passed; all beads share one mesh
    // and one gold material.
    if (!first) first = r;
  }
  AddHandler(*ring, CollectableHandler::CollectableType::Ring, first,
             AddSparkle(scene, &ring->GetTransform(), RingRadius));
  return ring;
}

}  // namespace tv
