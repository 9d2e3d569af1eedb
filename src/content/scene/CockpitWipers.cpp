// The windscreen wipers: two blades on the windscreen of every aircraft, and their dial on the
// head-up display beside the cockpit toggles.
#include <algorithm>
#include <memory>
#include <string>

#include "content/aircraft/AircraftShape.h"
#include "content/scene/SceneContext.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/WidgetDefs.h"
#include "ui/MenuScreenManager.h"
#include "world/SetWindscreenWipers.h"
#include "world/WindscreenWiperManager.h"

namespace tv {

namespace {
const Color kBlade(0.08f, 0.08f, 0.09f);
const Color kDialKey(0.86f, 0.9f, 0.96f);

// Looks at direct children only and returns the first with exactly this name, or null.
GameObject* FindChild(GameObject& parent, const std::string& name) {
  for (Transform* child : parent.GetTransform().Children())
    if (child->GetGameObject().Name() == name) return &child->GetGameObject();
  return nullptr;
}

// Blades rest flat along the bottom of the glass, pointing left from their pivots, and swing up
// to stand upright.
void AddWipers(Scene& scene, GameObject& aircraft, float width, MenuScreenManager* screens) {
  GameObject* view = FindChild(aircraft, "View_Front");
  // Without a front view the eye is guessed from the width: for a width of 10 it sits 4 up and 10
  // forward of the aircraft's origin.
  const Vector3 eye = view ? view->GetTransform().LocalPosition() : Vector3(0, width * 0.4f, width);
  GameObject* wipers = scene.CreateObject("Wipers", &aircraft.GetTransform());
  wipers->SetLayer(aircraft.Layer());
  // Sizes and offsets are all shares of the width, so the wipers scale with the aircraft. At a
  // width of 10 they sit 2.8 below the eye and 7.5 ahead of it.
  wipers->GetTransform().SetLocalPosition(eye + Vector3(0, -0.28f * width, 0.75f * width));
  auto look = std::make_shared<Material>(Shaders::Lit);
  look->SetMainColor(kBlade);
  const float length = 0.38f * width;
  auto* manager = wipers->AddComponent<WindscreenWiperManager>();
  // At a width of 10 the blades are 3.8 long with pivots at 0.2 and 4.4. At rest they cover -3.6
  // to 0.2 and 0.6 to 4.4, so they lie end to end with a gap of 0.4.
  for (float x : {0.02f * width, 0.44f * width}) {
    GameObject* pivot = scene.CreateObject("Wiper Pivot", &wipers->GetTransform());
    pivot->SetLayer(aircraft.Layer());
    pivot->GetTransform().SetLocalPosition({x, 0, 0});
    GameObject* blade = scene.CreateObject("Wiper Blade", &pivot->GetTransform());
    blade->SetLayer(aircraft.Layer());
    // The box is centred on its object, so moving it back by half its length puts one end on the
    // pivot. Turning the pivot then swings the blade about that end.
    blade->GetTransform().SetLocalPosition({-length * 0.5f, 0, 0});
    blade->AddComponent<MeshRenderer>(Mesh::CreateBox({length, 0.018f * width, 0.01f * width}), look);
    // The manager is given the pivot, not the blade, which would turn about its own middle.
    manager->WindScreenWipers.emplace_back(pivot);
  }
  // Only in flight: the plane select shows the aircraft without them.
  wipers->SetActive(false);
  // Without a screen manager the wipers are still built, but stay inactive and are not registered
  // for flight.
  if (screens) screens->IngameOnlyObjects.emplace_back(wipers);
}

// The keyboard's way to the dial.
class WiperKey : public Component {
 public:
  Ref<SetWindscreenWipers> Dial;
  void OnFrame() override {
    if (Input::GetKeyDown(KeyCode::C))
      if (SetWindscreenWipers* d = Dial.Get()) d->ToggleWindscreenWipers();
  }
};

// A round knob beside the cockpit toggles, its pointer turned a quarter for the interval mode.
void BuildWiperDial(Scene& scene) {
  // The head-up display must already be built, though it may be inactive. If the plate is not
  // found or has no parent, the error is logged and the blades are left without a dial.
  GameObject* plate = scene.FindIncludingInactive("Cockpit Buttons Plate");
  if (!plate || !plate->GetTransform().Parent()) {
    Log::Error("The head-up display has no \"Cockpit Buttons Plate\" to put the wiper dial beside");
    return;
  }
  // The dial becomes a sibling of the plate and is anchored to its top right corner. Offsets of
  // -92 to -4 across and 10 to 98 up make the 88 by 88 knob.
  Transform* row = plate->GetTransform().Parent();
  // Above the right end of the toggles' plate, a full-sized control of its own.
  Sprite* knob = AddSprite(scene, row,
                           {.name = "Wiper Dial",
                            .sprite = "circle",
                            .size = {88, 88},
                            .depth = 4,
                            .color = Color(0.16f, 0.18f, 0.22f),
                            .anchor = {.target = plate,
                                       .left = {.rel = 1, .abs = -92},
                                       .bottom = {.rel = 1, .abs = 10},
                                       .right = {.rel = 1, .abs = -4},
                                       .top = {.rel = 1, .abs = 98}}});
  GameObject& dial = knob->GetGameObject();
  // The pointer is 28 tall and centred 14 up, so it runs from the knob's centre outwards and
  // sweeps round as the dial turns.
  AddSprite(scene, &dial.GetTransform(),
            {.name = "Wiper Dial Pointer",
             .sprite = "white",
             .pos = {0, 14},
             .size = {6, 28},
             .depth = 5,
             .color = kDialKey});
  // The caption names the key that WiperKey listens for, so the two must change together. Its
  // parent is the row, not the dial, so it is not turned along with the knob.
  AddLabel(scene, row,
           {.name = "Wiper Dial Caption",
            .text = "雨刷 C",
            .size = 16,
            .depth = 5,
            .color = Color(0.75f, 0.8f, 0.9f),
            .anchor = {.target = &dial,
                       .left = {.rel = 0, .abs = -20},
                       .bottom = {.rel = 1, .abs = 2},
                       .right = {.rel = 1, .abs = 20},
                       .top = {.rel = 1, .abs = 22}}});
  dial.AddComponent<TouchArea>();
  auto* button = dial.AddComponent<Button>();
  auto* switcher = dial.AddComponent<SetWindscreenWipers>();
  switcher->WiperDial = &dial;
  // The click holds a Ref and looks the switcher up on each press, so it does nothing once the
  // switcher is gone.
  Ref<SetWindscreenWipers> ref(switcher);
  button->OnClick.Add([ref] {
    if (SetWindscreenWipers* s = ref.Get()) s->ToggleWindscreenWipers();
  });
  // The key calls the same toggle as the click, so both step through one shared state.
  dial.AddComponent<WiperKey>()->Dial = switcher;
}
}  // namespace

// Runs after the aircraft are listed in the FlightManager and the head-up display exists, since it
// adds to both.
void BuildWindscreenWipers(GameSceneContext& ctx) {
  FlightManager* flight = ctx.Managers->GetComponent<FlightManager>();
  TV_ERR_FAIL_COND_MSG(!flight, "The wipers need the FlightManager's aircraft");
  // The index doubles as the aircraft's shape number, wrapped at the shape count, so empty slots
  // are skipped without shifting the ones after them. A width below 1 is raised to 1 to keep the
  // blades from shrinking away.
  for (size_t id = 0; id < flight->FlightHandlerList.size(); ++id)
    if (FlightHandler* fh = flight->FlightHandlerList[id].Get())
      AddWipers(ctx.TheScene, fh->GetGameObject(),
                std::max(1.0f, AircraftShapes::Of(static_cast<int>(id) % AircraftShapes::Count).Width), ctx.Screens);
  BuildWiperDial(ctx.TheScene);
}

}  // namespace tv
