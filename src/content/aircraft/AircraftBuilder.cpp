#include "content/aircraft/AircraftBuilder.h"

#include <string>

#include "flight/FlightHandler.h"
#include "flight/LandingGearHandler.h"
#include "flight/PlanePartHandler.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {

namespace {
int EnsureLayer(int index, const char* name) {
  int l = Layers::NameToLayer(name);
  if (l >= 0) return l;
  Layers::SetName(index, name);
  return index;
}

struct Assembly {
  Scene& scene;
  GameObject* root;
  PlanePartHandler* parts;
  FlightHandler* flight;
  PhysicsMaterialHandle wheelMaterial;

  GameObject* Node(const char* name, GameObject* parent, Vector3 local) {
    GameObject* o = scene.CreateObject(name, &parent->GetTransform());
    o->SetLayer(root->Layer());
    o->GetTransform().SetLocalPosition(local);
    return o;
  }
  GameObject* Box(const char* name, GameObject* parent, Vector3 local, Vector3 size) {
    GameObject* o = Node(name, parent, local);
    o->AddComponent<BoxCollider>(size);
    return o;
  }
  GameObject* Wheel(const char* name, GameObject* leg, Vector3 local, float radius) {
    GameObject* o = Node(name, leg, local);
    auto* c = o->AddComponent<SphereCollider>(radius);
    c->SetMaterial(wheelMaterial);
    flight->WheelMeshColliders.push_back(c);
    PartData d;
    d.Part = o;
    parts->PlaneParts.OtherMisc.push_back(d);
    return o;
  }
  static void Fill(PartData& slot, GameObject* o) { slot.Part = o; }
};

// Aircraft 0: light single-prop trainer, high wing, fixed tricycle gear.
void BuildTrainer(Assembly& a) {
  GameObject* root = a.root;
  PartStorage& s = a.parts->PlaneParts;
  root->AddComponent<BoxCollider>(Vector3(1.2f, 1.4f, 3.0f));
  Assembly::Fill(s.BodyMiddle, root);
  Assembly::Fill(s.BodyFront, a.Box("BodyFront", root, {0, -0.05f, 2.5f}, {1.1f, 1.2f, 2.0f}));
  Assembly::Fill(s.BodyRear, a.Box("Rear_Plane_Half", root, {0, 0.1f, -3.1f}, {0.8f, 0.9f, 3.2f}));
  Assembly::Fill(s.WingLeft, a.Box("WingLeft", root, {-3.1f, 0.75f, 0.3f}, {5.0f, 0.2f, 1.5f}));
  Assembly::Fill(s.WingRight, a.Box("WingRight", root, {3.1f, 0.75f, 0.3f}, {5.0f, 0.2f, 1.5f}));
  Assembly::Fill(s.TailWingLeft, a.Box("TailWingLeft", root, {-1.0f, 0.25f, -4.4f}, {1.6f, 0.12f, 0.8f}));
  Assembly::Fill(s.TailWingRight, a.Box("TailWingRight", root, {1.0f, 0.25f, -4.4f}, {1.6f, 0.12f, 0.8f}));
  GameObject* fin = a.Box("TailWingRear", root, {0, 1.0f, -4.4f}, {0.12f, 1.3f, 1.0f});
  fin->SetTag("WeakPart");
  Assembly::Fill(s.TailWingRear, fin);
  Assembly::Fill(s.Propeller, a.Node("Propeller", s.BodyFront.Part.Get(), {0, 0, 1.1f}));

  // Main gear first: its left wheel is the lowest point and gives the height above ground.
  GameObject* left = a.Node("Left_Landing_Gear", root, {-1.2f, -0.9f, -0.3f});
  GameObject* right = a.Node("Right_Landing_Gear", root, {1.2f, -0.9f, -0.3f});
  GameObject* front = a.Node("Front_Landing_Gear", root, {0, -0.9f, 2.3f});
  Assembly::Fill(s.LandingGearLeft, left);
  Assembly::Fill(s.LandingGearRight, right);
  Assembly::Fill(s.LandingGearFront, front);
  a.Wheel("Left_Wheel", left, {0, -0.5f, 0}, 0.4f);
  a.Wheel("Right_Wheel", right, {0, -0.5f, 0}, 0.4f);
  a.Wheel("Front_Wheel", front, {0, -0.5f, 0}, 0.4f);

  a.flight->CenterOfMassTransform = a.Node("CenterOfMass", root, {0, -0.1f, 0.3f});
  a.flight->ExtraCameraAngles = {a.Node("View_Front", root, {0, 0.5f, 1.2f}), a.Node("View_Wing", root, {4.5f, 1.2f, -0.5f}),
                                 a.Node("View_Sky", root, {0, 25, -30})};
  a.flight->CameraYAdjust = 2.5f;
  a.flight->CameraZAdjust = -14;
}
}  // namespace

int AircraftBuilder::PlaneLayer() { return EnsureLayer(9, "Plane"); }
int AircraftBuilder::GroundLayer() { return EnsureLayer(8, "Ground"); }

bool AircraftBuilder::CanBuild(int id) { return id == 0; }

GameObject* AircraftBuilder::Build(Scene& scene, int id, const PhysicsMaterialHandle& wheelMaterial, Transform* parent) {
  if (!CanBuild(id)) return nullptr;
  Scene::Batch batch(scene);
  GameObject* root = scene.CreateObject("Plane_" + std::to_string(id), parent);
  root->SetLayer(PlaneLayer());
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetMass(1000);
  rb->SetInterpolation(Rigidbody::Interpolations::Interpolate);
  auto* parts = root->AddComponent<PlanePartHandler>();
  parts->RootPart = root;
  auto* flight = root->AddComponent<FlightHandler>();
  flight->SelfRigidbody = rb;
  flight->SelfPlanePartHandler = parts;
  Assembly a{scene, root, parts, flight, wheelMaterial};
  BuildTrainer(a);
  return root;
}

}  // namespace tv
