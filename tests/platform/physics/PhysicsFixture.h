/*
 * Builds a headless engine with a physics world, offers short helpers for common bodies and
 * terrain, and records physics events for later assertions. A test creates objects through the
 * fixture, attaches an EventLog where it wants to listen, calls Step, and then queries the log.
 * Helpers return raw pointers to objects and components that live in the engine's scene, so these
 * are valid only while the fixture and the object exist.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace tv::test {

// An engine with a physics world, stepped at 0.02 s frames (one physics step per frame).
struct PhysicsFixture {
  // Declaration order matters: world and driver are both initialised from engine, so it has to be
  // constructed first and destroyed last.
  Engine engine;
  PhysicsWorld& world;
  HeadlessDriver driver;

  // The engine takes ownership of the world, and the fixture keeps only a reference to it.
  PhysicsFixture() : world(engine.AddSystem(std::make_unique<PhysicsWorld>())), driver(engine, 0.02) {}

  Scene& scene() { return engine.GetScene(); }
  void Step(int frames = 1) { driver.Step(frames); }

  GameObject* Object(const char* name, const Vector3& pos = Vector3::Zero(), Transform* parent = nullptr) {
    GameObject* o = scene().CreateObject(name, parent);
    // The position is set after parenting and is in world space, so callers pass parent position
    // plus offset, not a local offset.
    o->GetTransform().SetPosition(pos);
    return o;
  }
  // A static floor whose top face is at y = 0.
  BoxCollider* Ground(float size = 100.0f) {
    // The box is 1 m thick, so its centre lies at -0.5. It gets no Rigidbody, which is what makes
    // it static.
    GameObject* g = Object("Ground", {0, -0.5f, 0});
    return g->AddComponent<BoxCollider>(Vector3(size, 1, size));
  }
  Rigidbody* Ball(const Vector3& pos, float radius = 0.5f, float mass = 1.0f) {
    GameObject* o = Object("Ball", pos);
    o->AddComponent<SphereCollider>(radius);
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
  Rigidbody* Crate(const Vector3& pos, const Vector3& size = Vector3::One(), float mass = 1.0f) {
    GameObject* o = Object("Crate", pos);
    o->AddComponent<BoxCollider>(size);
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
};

// A flat or sloped height grid for terrain tests.
inline std::shared_ptr<HeightfieldData> Grid(int samples, float cell, float height, float slopePerCell = 0) {
  auto d = std::make_shared<HeightfieldData>();
  d->Width = d->Depth = samples;
  d->CellSize = cell;
  // Heights are stored row by row with x running fastest, so sample (x, z) is at index z * samples
  // + x. With height 3 and slopePerCell 0.5, the sample at x = 5 is 3 + 2.5 = 5.5.
  for (int z = 0; z < samples; ++z)
    for (int x = 0; x < samples; ++x) d->Heights.push_back(height + slopePerCell * static_cast<float>(x));
  return d;
}

}  // namespace tv::test

namespace tv::test {

// Records every physics event its object receives, in order.
struct EventLog : Component {
  struct Entry {
    std::string Kind;  // "enter", "stay", "exit", "trigger-enter", ...
    // Not owned: the pointer dangles if that collider is destroyed later, while the entry stays.
    Collider* Other = nullptr;
    // Filled for collision kinds only; trigger callbacks supply just a collider, so it keeps its
    // defaults there.
    Collision Data;
    int64_t Step = 0;
  };
  std::vector<Entry> Entries;

  // Without a world this gives 0, so such entries cannot be told apart by step.
  int64_t StepNow() const { return PhysicsWorld::Find() ? PhysicsWorld::Find()->StepCount() : 0; }
  void OnCollisionEnter(const Collision& c) override { Entries.push_back({"enter", c.collider, c, StepNow()}); }
  void OnCollisionStay(const Collision& c) override { Entries.push_back({"stay", c.collider, c, StepNow()}); }
  void OnCollisionExit(const Collision& c) override { Entries.push_back({"exit", c.collider, c, StepNow()}); }
  void OnTriggerEnter(Collider& o) override { Entries.push_back({"trigger-enter", &o, {}, StepNow()}); }
  void OnTriggerStay(Collider& o) override { Entries.push_back({"trigger-stay", &o, {}, StepNow()}); }
  void OnTriggerExit(Collider& o) override { Entries.push_back({"trigger-exit", &o, {}, StepNow()}); }

  int Count(const std::string& kind) const {
    int n = 0;
    // The whole kind must match, so "enter" does not count "trigger-enter".
    for (auto& e : Entries) n += e.Kind == kind ? 1 : 0;
    return n;
  }
  // The result points into Entries and becomes invalid when a later event makes the vector grow,
  // so finish with it before stepping again. It is null if the kind never occurred.
  const Entry* First(const std::string& kind) const {
    for (auto& e : Entries)
      if (e.Kind == kind) return &e;
    return nullptr;
  }
  // Kinds in order with repeats of the same kind collapsed: "enter stay exit".
  std::string Sequence() const {
    // Only neighbouring repeats collapse: enter, stay, stay, enter gives "enter stay enter".
    // Contacts with different colliders share the one sequence.
    std::string out, last;
    for (auto& e : Entries)
      if (e.Kind != last) {
        out += (out.empty() ? "" : " ") + e.Kind;
        last = e.Kind;
      }
    return out;
  }
};

}  // namespace tv::test
