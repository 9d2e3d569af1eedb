/*
 * Builds the round minimap out of a camera, a picture and a marker layer, with a column of keys
 * beside it. The camera looks straight down and draws into a texture of its own, which the picture
 * widget shows; the bezel lies over the picture's rim and the marker container over both. The
 * container then goes to the scene's MinimapManager with the zoom limits and a function that makes
 * marker icons. The camera has to be built first, because the picture takes its texture.
 */
#include "content/scene/HudMinimap.h"

#include <memory>

#include "content/scene/HudLayout.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextureWidget.h"
#include "platform/widgets/WidgetDefs.h"
#include "ui/ClickKey.h"
#include "ui/MenuButtonHandler.h"
#include "views/MinimapCamera.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {

using namespace HudLayout;
using BA = MenuButtonHandler::ButtonAction;

// Sized for an island 84 km across: from an airfield's circuit to a whole region.
constexpr float kZoomStart = 9, kZoomMin = 2, kZoomMax = 40;
constexpr int kTexture = 256;

Camera* BuildMinimapCamera(Scene& s) {
  GameObject* o = s.CreateObject("Minimap Camera");
  o->GetTransform().SetPosition({0, MinimapCamera::Height, 0});
  o->GetTransform().SetEulerAngles({90, 0, 0});
  auto* cam = o->AddComponent<Camera>();
  cam->Orthographic = true;
  // Comes from the same constant as the manager's ZoomLevel in SetUpMarkers, so a new kZoomStart
  // moves both; here 9 * 100 = 900.
  cam->OrthographicSize = kZoomStart * 100;
  cam->NearClipPlane = 10;
  // Counted from the camera, which hangs at Height, so the view reaches 500 units below zero
  // whatever Height is.
  cam->FarClipPlane = MinimapCamera::Height + 500;
  cam->Depth = -20;  // before the world's cameras; it draws into its own texture
  cam->ClearFlags = Camera::ClearMode::SolidColor;
  cam->BackgroundColor = Color(0.09f, 0.25f, 0.38f);
  // The ground, the sea and the lamps drawn for the map; no aircraft, clouds or sky.
  cam->CullingMask = Layers::GetMask({"Terrain", "Water", "Minimap"});
  // The camera holds this texture by shared pointer while BuildHudMinimap gives the picture widget
  // only the raw one, so a later swap of TargetTexture has to be passed on to that widget too.
  cam->TargetTexture = std::make_shared<RenderTexture>(kTexture, kTexture);
  auto* follow = o->AddComponent<MinimapCamera>();
  follow->SelfCamera = cam;
  return cam;
}

void SetUpMarkers(MinimapManager& map, GameObject& container) {
  map.MinimapContainer = &container;
  // The names must match those painted by RegisterHudSprites.
  map.MarkerSpriteNames = {"marker_dot",  "marker_offscreen", "marker_waypoint", "marker_star",
                           "marker_zone", "marker_self",      "marker_ring"};
  // Captures nothing, since the manager keeps it after this function has returned; the scene and
  // the parent arrive with the call.
  map.IconTemplate = [](Scene& s, Transform* parent) -> GameObject* {
    return &AddSprite(s, parent, {.name = "Marker", .sprite = "marker_dot", .size = {28, 28}, .depth = 5})
                ->GetGameObject();
  };
  map.ZoomLevel = kZoomStart;
  map.MinZoom = kZoomMin;
  map.MaxZoom = kZoomMax;
  map.UpdateFrequency = 0.05f;
}

struct SideButton {
  const char* name;
  BA action;
  const char* icon;
  KeyCode key, pad;
};

void BuildButtonColumn(Scene& s, Transform* frame) {
  const SideButton buttons[] = {
      {"ZoomInButton", BA::MinimapZoomIn, "icon_zoom_in", KeyCode::Plus, KeyCode::GamepadDpadUp},
      {"ZoomOutButton", BA::MinimapZoomOut, "icon_zoom_out", KeyCode::Minus, KeyCode::GamepadDpadDown},
      {"Camera Button", BA::NextCamera, "icon_camera", KeyCode::V, KeyCode::GamepadStart},
  };
  // Centre of the column, from the right edge: 14 + 256 + 10 + 44 = 324 units in. The keys'
  // centres then go down from the top by 58, 156 and 254, one key and one gap apart.
  const float x = -(Margin + MinimapSize + Gap + Thumb / 2.0f);
  float y = -(Margin + Thumb / 2.0f);
  for (const SideButton& b : buttons) {
    MenuButton key = AddButton(s, frame,
                               {.name = b.name,
                                .sprite = "DarkButton2",
                                .depth = 20,
                                .anchor = At(nullptr, {1, 1}, {x, y}, {Thumb, Thumb}),
                                .action = b.action,
                                .pressedColor = Color(0.7f, 0.75f, 0.8f)});
    AddSprite(s, &key.Key->GetTransform(),
              {.name = std::string(b.name) + " Icon", .sprite = b.icon, .size = {48, 48}, .depth = 21});
    // Takes the button's own action, so the key, the pad and a tap do the same thing.
    key.Key->GetGameObject().AddComponent<ClickKey>()->Set(b.key, b.pad, key.Action);
    y -= Thumb + Gap;
  }
}

}  // namespace

void BuildHudMinimap(GameSceneContext& ctx, GameObject& frame) {
  Scene& s = ctx.TheScene;
  Transform* f = &frame.GetTransform();
  Camera* cam = BuildMinimapCamera(s);
  Widget* holder = AddWidget(
      s, f, {.name = "Minimap", .anchor = Corner(nullptr, 1, 1, {Margin, Margin}, {MinimapSize, MinimapSize})});
  Transform* h = &holder->GetTransform();
  GameObject* ho = &holder->GetGameObject();
  TextureWidget* image = AddTexture(s, h,
                                    {.name = "Minimap Image",
                                     .depth = 2,
                                     .anchor = At(ho, {0.5f, 0.5f}, {0, 0}, {MinimapImage, MinimapImage}),
                                     .target = cam->TargetTexture.get()});
  // A square picture would show outside the bezel: its corners lie about 141 units from the
  // centre, the bezel's rim only 126.
  image->SetRound(true);
  AddSprite(s, h, {.name = "Minimap Bezel", .sprite = "minimap_bezel", .depth = 3, .anchor = AnchorDef::Fill(ho)});
  Widget* container = AddWidget(s, h, {.name = "Minimap Container", .depth = 10, .anchor = AnchorDef::Fill(ho)});
  MinimapManager* map = ctx.Managers->GetComponent<MinimapManager>();
  // Checked before SetUpMarkers dereferences it. The camera, picture and bezel exist by now, but
  // the button column is still to come.
  TV_ERR_FAIL_COND_MSG(!map, "Flight HUD: the managers have no MinimapManager for the minimap");
  SetUpMarkers(*map, container->GetGameObject());
  BuildButtonColumn(s, f);
}

}  // namespace tv
