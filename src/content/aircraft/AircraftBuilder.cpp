#include "content/aircraft/AircraftBuilder.h"

#include "content/aircraft/AircraftShape.h"

#include <cmath>
#include <string>
#include <vector>

#include "flight/FlapController.h"
#include "flight/FlightHandler.h"
#include "flight/LandingGearHandler.h"
#include "flight/PlanePartHandler.h"
#include "flight/PropellerController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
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
  const PlaneInternalData& plane;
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
  GameObject* Propeller(const char* name, GameObject* parent, Vector3 local, int engine, float degreesPerSecond) {
    GameObject* o = Node(name, parent, local);
    auto* p = o->AddComponent<PropellerController>();
    p->MaxSpeed = degreesPerSecond;
    p->TimeToMax = 5;
    p->PropellerID = engine;
    return o;
  }
  // Legs that fold forwards about their x axis, the main legs one way and the nose leg the other.
  static void FoldingGear(GameObject* left, GameObject* right, GameObject* nose) {
    for (GameObject* leg : {left, right, nose}) {
      auto* gear = leg->AddComponent<LandingGearHandler>();
      gear->FoldRotation = PartAxes::Axis::X;
      gear->PositiveDirection = leg != nose;
      gear->MovementAmount = 90;
      gear->FoldTime = 2.5f;
    }
  }
  // Ailerons at the trailing edge of each wing's outer half, elevators on the tailplanes.
  void Flaps(PartStorage& s) {
    auto surface = [&](PartData& slot, GameObject* on, const char* name, float side, FlapController::Type type) {
      if (!on) return;
      const Bounds b = on->GetComponent<Collider>() ? on->GetComponent<Collider>()->GetBounds() : Bounds();
      GameObject* o = Node(name, on, {side * b.Extents.x * 0.5f, 0, -b.Extents.z});
      auto* f = o->AddComponent<FlapController>();
      f->SelectedType = type;
      slot.Part = o;
    };
    surface(s.WingOuterFlapLeft, s.WingLeft.Part.Get(), "WingOuterFlapLeft", -1, FlapController::Type::Roll);
    surface(s.WingOuterFlapRight, s.WingRight.Part.Get(), "WingOuterFlapRight", 1, FlapController::Type::Roll);
    surface(s.TailWingFlapLeft, s.TailWingLeft.Part.Get(), "TailWingFlapLeft", -1, FlapController::Type::Pitch);
    surface(s.TailWingFlapRight, s.TailWingRight.Part.Get(), "TailWingFlapRight", 1, FlapController::Type::Pitch);
  }
};

Vector3 Mirrored(const Vector3& v) { return {-v.x, v.y, v.z}; }

// Aircraft 0, part by part from its layout: left parts as given, right parts mirrored.
void BuildTrainer(Assembly& a, const TrainerLayout& k) {
  GameObject* root = a.root;
  PartStorage& s = a.parts->PlaneParts;
  root->AddComponent<BoxCollider>(k.Fuselage);
  Assembly::Fill(s.BodyMiddle, root);
  Assembly::Fill(s.BodyFront, a.Box("BodyFront", root, k.Nose.At, k.Nose.Size));
  Assembly::Fill(s.BodyRear, a.Box("Rear_Plane_Half", root, k.Rear.At, k.Rear.Size));
  Assembly::Fill(s.WingLeft, a.Box("WingLeft", root, k.LeftWing.At, k.LeftWing.Size));
  Assembly::Fill(s.WingRight, a.Box("WingRight", root, Mirrored(k.LeftWing.At), k.LeftWing.Size));
  Assembly::Fill(s.TailWingLeft, a.Box("TailWingLeft", root, k.LeftTailplane.At, k.LeftTailplane.Size));
  Assembly::Fill(s.TailWingRight, a.Box("TailWingRight", root, Mirrored(k.LeftTailplane.At), k.LeftTailplane.Size));
  GameObject* fin = a.Box("TailWingRear", root, k.Fin.At, k.Fin.Size);
  fin->SetTag("WeakPart");
  Assembly::Fill(s.TailWingRear, fin);
  Assembly::Fill(s.Propeller, a.Propeller("Propeller", s.BodyFront.Part.Get(), k.PropellerOnNose, 0, 2400));
  a.Flaps(s);

  // Main gear first: its left wheel is the lowest point and gives the height above ground.
  GameObject* left = a.Node("Left_Landing_Gear", root, k.LeftMainGear);
  GameObject* right = a.Node("Right_Landing_Gear", root, Mirrored(k.LeftMainGear));
  GameObject* front = a.Node("Front_Landing_Gear", root, k.NoseGear);
  Assembly::Fill(s.LandingGearLeft, left);
  Assembly::Fill(s.LandingGearRight, right);
  Assembly::Fill(s.LandingGearFront, front);
  a.Wheel("Left_Wheel", left, k.WheelOnLeg, k.WheelRadius);
  a.Wheel("Right_Wheel", right, k.WheelOnLeg, k.WheelRadius);
  a.Wheel("Front_Wheel", front, k.WheelOnLeg, k.WheelRadius);
  if (a.plane.HasLandingGear) a.FoldingGear(left, right, front);

  a.flight->CenterOfMassTransform = a.Node("CenterOfMass", root, k.CentreOfMass);
  a.flight->ExtraCameraAngles = {a.Node("View_Front", root, k.ViewFront), a.Node("View_Wing", root, k.ViewWing),
                                 a.Node("View_Sky", root, k.ViewSky)};
  // The chase orbit is a circle round the aircraft: as wide beside it as behind it.
  a.flight->CameraXAdjust = a.flight->CameraZAdjust = k.CameraOrbitRadius;
  a.flight->CameraYAdjust = k.CameraYAdjust;
}

// The proportions every section of a shape-built aircraft measures from.
struct ShapeFrame {
  float L, W, h;  // length, fuselage width, half the width
  float mid;      // the middle section's length
  float wingLen;  // one wing, root to tip
  Vector3 wingSize;
  float mainZ;  // the main gear, just behind the centre of mass
};

ShapeFrame FrameOf(const AircraftShape& k) {
  ShapeFrame f{};
  f.L = k.Length;
  f.W = k.Width;
  f.h = f.W * 0.5f;
  f.mid = f.L * 0.4f;
  f.wingLen = k.Span * 0.5f - f.h;
  f.wingSize = Vector3(f.wingLen, std::fmax(0.15f, f.W * 0.12f), k.Chord);
  f.mainZ = -0.04f * f.L;
  return f;
}

// The fuselage in three sections, the wings and the tail; returns the nose section.
GameObject* BuildAirframe(Assembly& a, const AircraftShape& k, const ShapeFrame& f) {
  GameObject* root = a.root;
  PartStorage& s = a.parts->PlaneParts;
  const float L = f.L, W = f.W, h = f.h, mid = f.mid;
  root->AddComponent<BoxCollider>(Vector3(W, W, mid));
  Assembly::Fill(s.BodyMiddle, root);
  GameObject* front =
      a.Box("BodyFront", root, {0, -0.05f * W, mid * 0.5f + L * 0.12f}, {W * 0.9f, W * 0.9f, L * 0.24f});
  Assembly::Fill(s.BodyFront, front);
  Assembly::Fill(s.BodyRear, a.Box("Rear_Plane_Half", root, {0, 0.08f * W, -(mid * 0.5f + L * 0.18f)},
                                   {W * 0.7f, W * 0.75f, L * 0.36f}));
  Assembly::Fill(s.WingLeft, a.Box("WingLeft", root, {-(h + f.wingLen * 0.5f), k.WingY, 0.05f * L}, f.wingSize));
  Assembly::Fill(s.WingRight, a.Box("WingRight", root, {h + f.wingLen * 0.5f, k.WingY, 0.05f * L}, f.wingSize));
  const float tailZ = -(mid * 0.5f + L * 0.33f);
  if (!k.FlyingWing) {
    const float tailSpan = std::fmax(k.Span * 0.16f, W * 1.2f);
    Vector3 tailSize(tailSpan, std::fmax(0.1f, W * 0.08f), k.Chord * 0.55f);
    Assembly::Fill(s.TailWingLeft,
                   a.Box("TailWingLeft", root, {-(h * 0.6f + tailSpan * 0.5f), 0.2f * W, tailZ}, tailSize));
    Assembly::Fill(s.TailWingRight,
                   a.Box("TailWingRight", root, {h * 0.6f + tailSpan * 0.5f, 0.2f * W, tailZ}, tailSize));
  }
  GameObject* fin =
      a.Box("TailWingRear", root, {0, h + W * 0.55f, tailZ}, {std::fmax(0.1f, W * 0.08f), W * 1.1f, k.Chord * 0.6f});
  fin->SetTag("WeakPart");
  Assembly::Fill(s.TailWingRear, fin);
  return front;
}

// Engines: a nose propeller, or nacelles spread along the wings, each with its exhaust.
void BuildEngines(Assembly& a, const AircraftShape& k, const ShapeFrame& f, GameObject* nose) {
  PartStorage& s = a.parts->PlaneParts;
  PartData* props[] = {&s.Propeller, &s.Propeller2, &s.Propeller3, &s.Propeller4};
  const int engines = a.plane.TotalEngines;
  if (engines <= 1) {
    Assembly::Fill(s.Propeller, a.Propeller("Propeller", nose, {0, 0, f.L * 0.12f + 0.1f}, 0, 2400));
    return;
  }
  for (int i = 0; i < engines && i < 4; ++i) {
    // Left to right, so the first half are the left engines.
    const int pair = engines / 2;
    const int side = i < pair ? -1 : 1;
    const int n = i < pair ? pair - 1 - i : i - pair;
    const float x = side * (f.h + f.wingLen * (0.3f + 0.3f * n));
    GameObject* engine = a.Node(("Engine_" + std::to_string(i + 1)).c_str(), a.root,
                                {x, k.WingY - (k.WingY > 0 ? -f.W * 0.15f : f.W * 0.3f), 0.05f * f.L + k.Chord * 0.5f});
    PartData d;
    d.Part = engine;
    s.EngineTurbine.push_back(d);
    // The exhaust: the first particle system below the engine.
    GameObject* exhaust = a.Node(("Exhaust_" + std::to_string(i + 1)).c_str(), engine, {0, 0, -k.Chord * 0.6f});
    exhaust->GetTransform().SetLocalRotation(Quaternion::Euler(0, 180, 0));
    auto* p = exhaust->AddComponent<ParticleSystem>();
    p->PlayOnAwake = false;
    p->Emission.Enabled = false;
    p->StartSpeed = 6;
    p->StartColor = Color(0.8f, 0.8f, 0.85f, 0.5f);
    if (k.Props)
      Assembly::Fill(*props[i], a.Propeller(("Propeller_" + std::to_string(i + 1)).c_str(), engine,
                                            {0, 0, k.Chord * 0.4f}, i, 1800));
  }
}

// Gear: the lowest point sits a wheel below the fuselage (and any low wing). A seaplane without
// folding gear stands on floats; an amphibian has wheels.
void BuildGear(Assembly& a, const AircraftShape& k, const ShapeFrame& f) {
  GameObject* root = a.root;
  PartStorage& s = a.parts->PlaneParts;
  const float wheelR = std::fmax(0.3f, f.W * 0.13f);
  const float lowest = std::fmin(-f.h, k.WingY - f.wingSize.y);
  const float legY = lowest - wheelR * 0.6f;
  const float wheelDrop = wheelR * 1.2f;
  const float track = std::fmax(f.h + wheelR, k.Span * 0.08f);
  if (a.plane.IsSeaPlane && !a.plane.HasLandingGear) {
    GameObject* left = a.Node("Left_Landing_Gear", root, {-track, legY, 0});
    GameObject* right = a.Node("Right_Landing_Gear", root, {track, legY, 0});
    Assembly::Fill(s.LandingGearLeft, left);
    Assembly::Fill(s.LandingGearRight, right);
    for (GameObject* leg : {left, right}) {
      GameObject* fl = a.Node(leg == left ? "Left_Float" : "Right_Float", leg, {0, -wheelDrop, 0});
      auto* c = fl->AddComponent<BoxCollider>(Vector3(wheelR * 1.6f, wheelR * 1.6f, f.L * 0.6f));
      c->SetMaterial(a.wheelMaterial);
      a.flight->WheelMeshColliders.push_back(c);
      PartData d;
      d.Part = fl;
      s.OtherMisc.push_back(d);
    }
    return;
  }
  GameObject* left = a.Node("Left_Landing_Gear", root, {-track, legY, f.mainZ});
  GameObject* right = a.Node("Right_Landing_Gear", root, {track, legY, f.mainZ});
  GameObject* nose = a.Node("Front_Landing_Gear", root, {0, legY, f.L * 0.3f});
  Assembly::Fill(s.LandingGearLeft, left);
  Assembly::Fill(s.LandingGearRight, right);
  Assembly::Fill(s.LandingGearFront, nose);
  a.Wheel("Left_Wheel", left, {0, -wheelDrop, 0}, wheelR);
  a.Wheel("Right_Wheel", right, {0, -wheelDrop, 0}, wheelR);
  a.Wheel("Front_Wheel", nose, {0, -wheelDrop, 0}, wheelR);
  if (a.plane.HasLandingGear) a.FoldingGear(left, right, nose);
}

// Any roster aircraft from its proportions: fuselage in three sections, wings, tail, engines
// with their propellers, tricycle gear (folding on retractable aircraft) or a pair of floats.
void BuildFromShape(Assembly& a, const AircraftShape& k) {
  const ShapeFrame f = FrameOf(k);
  GameObject* root = a.root;
  GameObject* nose = BuildAirframe(a, k, f);
  BuildEngines(a, k, f, nose);
  BuildGear(a, k, f);
  a.Flaps(a.parts->PlaneParts);
  const float L = f.L, W = f.W, h = f.h;
  a.flight->CenterOfMassTransform = a.Node("CenterOfMass", root, {0, -0.05f * W, f.mainZ + 0.06f * L});
  // The front view sits over the nose, clear of the fuselage's skin; the wing view out past
  // the tip and above it, so the wing is a part of the picture, not all of it.
  a.flight->ExtraCameraAngles = {
      a.Node("View_Front", root, {0, W * 0.8f, f.mid * 0.5f + L * 0.18f}),
      a.Node("View_Wing", root, {h + f.wingLen * 1.1f, k.WingY + W * 1.2f, -0.05f * L - k.Chord * 0.5f}),
      a.Node("View_Sky", root, {0, L * 0.8f, -L})};
  a.flight->CameraXAdjust = a.flight->CameraZAdjust = L * 1.6f;
  a.flight->CameraYAdjust = W * 1.8f;
}

// Wing-tip contrails, the malfunction fire at the first engine, and the smoke of the smoke
// special at the tail (0 and 11).
void AddEffects(Assembly& a, int id) {
  PartStorage& s = a.parts->PlaneParts;
  GameObject* leftWing = s.WingLeft.Part.Get();
  GameObject* rightWing = s.WingRight.Part.Get();
  auto trailMaterial = std::make_shared<Material>();
  trailMaterial->SetColor("_Color", Color(1, 1, 1, 0));
  a.flight->TrailMaterial = trailMaterial;
  auto tipTrail = [&](GameObject* wing, float side) -> TrailRenderer* {
    if (!wing) return nullptr;
    const Bounds b = wing->GetComponent<Collider>() ? wing->GetComponent<Collider>()->GetBounds() : Bounds();
    GameObject* tip = a.Node(side < 0 ? "LeftTrail" : "RightTrail", wing, {side * b.Extents.x, 0, 0});
    auto* t = tip->AddComponent<TrailRenderer>();
    t->SetSharedMaterial(trailMaterial);
    t->Time = 1.5f;
    t->StartWidth = 0.15f;
    return t;
  };
  a.flight->LeftTrail = tipTrail(leftWing, -1);
  a.flight->RightTrail = tipTrail(rightWing, 1);

  GameObject* fireAt = !s.EngineTurbine.empty() ? s.EngineTurbine.front().Part.Get() : s.BodyFront.Part.Get();
  if (fireAt) {
    GameObject* fire = a.Node("EngineMalfunctionFire", fireAt, {0, 0.2f, 0});
    auto* p = fire->AddComponent<ParticleSystem>();
    p->PlayOnAwake = false;
    p->StartColor = Color(1, 0.45f, 0.1f, 1);
    p->StartLifetime = 1.2f;
    p->StartSpeed = 2;
    p->Emission.RateOverTime = 40;
    a.flight->EngineMalfunctionFire = p;
  }
  if (id == 0 || id == 11) {
    GameObject* rear = s.BodyRear.Part.Get();
    GameObject* smoke = a.Node("Special_SmokeTrail", rear ? rear : a.root, {0, 0, -1.8f});
    auto* p = smoke->AddComponent<ParticleSystem>();
    p->PlayOnAwake = false;
    p->Emission.Enabled = false;
    p->Emission.RateOverTime = 60;
    p->StartLifetime = 6;
    p->StartSpeed = 0.5f;
    p->StartSize = 1.5f;
    a.flight->Special_SmokeTrail = p;
  }
  // The water bombers' spray under the belly (the sprayer manager finds it by name).
  GameObject* middle = s.BodyMiddle.Part.Get() ? s.BodyMiddle.Part.Get() : a.root;
  const Collider* belly = middle->GetComponent<Collider>();
  const Bounds mid = belly ? belly->GetBounds() : Bounds();
  if (id == 2 || id == 7) {
    GameObject* sprayer = a.Node(AircraftBuilder::SprayerName, middle, {0, -mid.Extents.y, 0});
    sprayer->GetTransform().SetLocalEulerAngles({90, 0, 0});  // particles leave along local +z: downwards
    auto* p = sprayer->AddComponent<ParticleSystem>();
    p->PlayOnAwake = false;
    p->Emission.Enabled = false;
    p->Emission.RateOverTime = 180;
    p->StartColor = Color(0.85f, 0.92f, 1, 0.75f);
    p->StartLifetime = 2.5f;
    p->StartSpeed = 6;
    p->StartSize = 2.2f;
    p->GravityModifier = 0.6f;
    p->Shape.Angle = 12;
    p->Shape.Radius = 0.6f;
    p->SetSharedMaterial(std::make_shared<Material>(Shaders::Particles));
  }
  // The cargo aircraft releases its jeep below the rear fuselage, clear of the gear legs.
  if (id == 9) {
    GameObject* rear = s.BodyRear.Part.Get() ? s.BodyRear.Part.Get() : middle;
    const Collider* c = rear->GetComponent<Collider>();
    const Bounds b = c ? c->GetBounds() : Bounds();
    a.Node(AircraftBuilder::JeepSpawnName, a.root, {0, b.Center.y - b.Extents.y - 3, b.Center.z});
  }
}
}  // namespace

// Aircraft live on the "Planes" layer; what they stand and land on is "Terrain".
int AircraftBuilder::PlaneLayer() { return EnsureLayer(8, "Planes"); }
int AircraftBuilder::GroundLayer() { return EnsureLayer(11, "Terrain"); }

bool AircraftBuilder::CanBuild(int id) { return id >= 0 && id < AircraftShapes::Count; }

GameObject* AircraftBuilder::Build(Scene& scene, int id, const PlaneInternalData& plane,
                                   const PhysicsMaterialHandle& wheelMaterial, Transform* parent) {
  if (!CanBuild(id)) return nullptr;
  const AircraftShape& shape = AircraftShapes::Of(id);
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
  // The wind and engine loops; the scene's sounds give each aircraft its own clips, until then
  // they play silence.
  static const auto quiet = AudioClip::FromSamples("Quiet", std::vector<float>(4800, 0.0f), 1, 48000);
  for (Ref<AudioSource>* source : {&flight->WindSource, &flight->EngineSource}) {
    auto* a = root->AddComponent<AudioSource>();
    a->SetClip(quiet);
    a->SetLoop(true);
    a->SetVolume(0);
    a->SetOutputGroup(AudioMixer::Group::Effects);
    *source = a;
  }
  // What it looks like is dressed on afterwards (AircraftLook), from its model in content.
  Assembly a{scene, plane, root, parts, flight, wheelMaterial};
  if (shape.Layout)
    BuildTrainer(a, *shape.Layout);
  else
    BuildFromShape(a, shape);
  AddEffects(a, id);
  // A nose-first impact meets the nose before anything else and stops the whole aircraft on it,
  // so the nose is weak: such an impact crashes the aircraft, as a wing or fuselage hit does.
  if (GameObject* nose = parts->PlaneParts.BodyFront.Part.Get()) nose->AddTag("WeakPart");
  // The sky viewpoint floats above and behind the aircraft: it looks down at it. The wing view
  // looks past the nose, so the fuselage and the wing come into its picture.
  for (auto& view : flight->ExtraCameraAngles) {
    GameObject* v = view.Get();
    if (!v) continue;
    const Vector3 at = v->GetTransform().LocalPosition();
    if (v->Name() == "View_Sky") v->GetTransform().SetLocalRotation(Quaternion::LookRotation(-at));
    if (v->Name() == "View_Wing")
      v->GetTransform().SetLocalRotation(Quaternion::LookRotation(Vector3(0, 0, shape.Length * 3) - at));
  }
  return root;
}

}  // namespace tv
