/*
 * Builds the plane select hangar as one hidden object tree: a room of boxes and cylinders, a pivot
 * and a camera circling it. Paint and Shape make the parts, BuildRoom places them round the
 * origin, and BuildHangarStage adds the camera. The layers hold it together: Shape puts each part
 * on the hangar layer, and the camera draws that layer and the aircraft's but not the world.
 */
#include "content/scene/HangarStage.h"

#include <cmath>
#include <memory>

#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "platform/core/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "roster/RotateAroundDebug.h"

namespace tv {

namespace {
constexpr int kHangarLayer = 12;
constexpr float kRadius = 170;  // the biggest aircraft is seen from 100 away
constexpr float kWallHeight = 70;
constexpr int kWalls = 12;

// Without a shader name the material keeps its default one; the unlit parts name theirs.
std::shared_ptr<Material> Paint(const Color& c, const char* shader = nullptr) {
  auto m = shader ? std::make_shared<Material>(shader) : std::make_shared<Material>();
  m->SetMainColor(c);
  return m;
}

// Mesh and material are shared pointers, so repeated parts such as the walls use one copy of each.
GameObject* Shape(Scene& s, Transform* parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> look, const Vector3& at, float yaw = 0) {
  GameObject* o = s.CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(at);
  o->GetTransform().SetLocalEulerAngles({0, yaw, 0});
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(look));
  o->SetLayer(kHangarLayer);
  return o;
}

// Floor, turntable, a ring of wall panels with light strips along their tops, and roof beams.
void BuildRoom(Scene& s, Transform* room) {
  // The floor's top lies at height 0. The rim is 1 wider than the turntable and 0.2 lower, so it
  // shows as a thin ring.
  Shape(s, room, "Floor", Mesh::CreateCylinder(kRadius + 20, 1, 48), Paint(Color(0.36f, 0.4f, 0.47f)), {0, -0.5f, 0});
  Shape(s, room, "Turntable", Mesh::CreateCylinder(34, 0.6f, 48), Paint(Color(0.2f, 0.24f, 0.32f)), {0, 0.3f, 0});
  Shape(s, room, "Turntable Rim", Mesh::CreateCylinder(35, 0.4f, 48), Paint(Color(1, 0.64f, 0), Shaders::Unlit),
        {0, 0.2f, 0});
  // Side of a regular polygon whose walls stand kRadius from the centre: 2 * 170 * tan(15°) is
  // about 91.1, and the extra 2 makes neighbours overlap at the corners.
  const float panel = 2 * kRadius * std::tan(Mathf::Pi / kWalls) + 2;
  auto wall = Mesh::CreateBox({panel, kWallHeight, 2});
  auto strip = Mesh::CreateBox({panel * 0.8f, 1.2f, 0.6f});
  auto wallLook = Paint(Color(0.55f, 0.58f, 0.64f));
  auto stripLook = Paint(Color(1, 0.97f, 0.9f), Shaders::Unlit);
  for (int i = 0; i < kWalls; ++i) {
    // Half a step in, so the first panel faces 15 degrees and the rest follow every 30. The same
    // angle as yaw turns the panel's thin side to the centre.
    const float a = (static_cast<float>(i) + 0.5f) * 2 * Mathf::Pi / kWalls;
    const Vector3 out{std::sin(a), 0, std::cos(a)};
    const float yaw = a * Mathf::Rad2Deg;
    Shape(s, room, "Wall", wall, wallLook, out * kRadius + Vector3{0, kWallHeight / 2, 0}, yaw);
    // The wall's inner face is at 169 and the strip's back at 168.9, so the two surfaces do not
    // coincide.
    Shape(s, room, "Light Strip", strip, stripLook, out * (kRadius - 1.4f) + Vector3{0, kWallHeight - 6, 0}, yaw);
  }
  auto beam = Mesh::CreateBox({2 * kRadius, 3, 3});
  auto beamLook = Paint(Color(0.3f, 0.33f, 0.4f));
  for (int i = 0; i < 3; ++i)
    Shape(s, room, "Roof Beam", beam, beamLook, {0, kWallHeight + 1, (static_cast<float>(i) - 1) * 80.0f});
}
}  // namespace

GameObject* BuildHangarStage(GameSceneContext& ctx) {
  Scene& s = ctx.TheScene;
  // A name already given to the layer is kept, so building the scene again changes nothing.
  if (Layers::LayerToName(kHangarLayer).empty()) Layers::SetName(kHangarLayer, "Hangar");
  GameObject* hangar = HiddenObject(s, nullptr, "Plane Select Hangar");
  // The display models stand where the aircraft container built them, at the world's origin.
  Transform* room = &hangar->GetTransform();
  BuildRoom(s, room);
  GameObject* pivot = s.CreateObject("Turntable Pivot", room);
  pivot->GetTransform().SetLocalPosition({0, 2, 0});
  auto* cam = s.CreateObject("Hangar Camera", room)->AddComponent<Camera>();
  cam->Depth = 2;  // over the world's and the aircraft's cameras
  cam->CullingMask = Layers::Mask(kHangarLayer) | Layers::GetMask({"Planes"});
  // Clearing to a colour covers what the cameras below have drawn.
  cam->ClearFlags = Camera::ClearMode::SolidColor;
  cam->BackgroundColor = Color(0.07f, 0.09f, 0.14f);
  cam->FieldOfView = 60;  // the aircraft's zoom distances are chosen for this view
  cam->NearClipPlane = 0.5f;
  cam->FarClipPlane = 1000;
  // 90 from the origin, well inside the walls.
  cam->GetTransform().SetLocalPosition({60, 30, 60});
  auto* orbit = cam->GetGameObject().AddComponent<RotateAroundDebug>();
  orbit->RotateAround = pivot;
  return hangar;
}

}  // namespace tv
