/*
 * Builds two read-outs that depend on the aircraft flown, then hands over to the tutorial's part
 * of the display. Each read-out is a holder with a content child: the widgets hang under the
 * content, small handler components on the widgets are given the sprite or label they drive, and a
 * ShowForAircraft on the holder is given the content and the aircraft numbers. Nothing is kept
 * here after building; the components carry on from there.
 */
#include "content/scene/SpecialHud.h"

#include "content/scene/SceneWidgets.h"
#include "content/scene/TutorialHud.h"
#include "flight/ShowForAircraft.h"
#include "missions/SpecialReadouts.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetDefs.h"
#include "tutorial/TutorialManager.h"

namespace tv {

namespace {
// Top centre, under the instruments' row: a frame, the bar growing from its left edge, the text.
void BuildWaterGauge(Scene& s, Transform& hud) {
  // The holder carries the ShowForAircraft and the content carries the widgets, so switching the
  // content off leaves the object with the component active.
  GameObject* holder = s.CreateObject("Water Gauge", &hud);
  GameObject* content = s.CreateObject("Water Gauge Content", &holder->GetTransform());
  Transform* t = &content->GetTransform();
  Sprite* frame = AddSprite(s, t,
                            {.name = "Water Frame",
                             .sprite = "panel",
                             .pos = {0, 200},
                             .size = {320, 34},
                             .depth = 20,
                             .color = Palette::Plate});
  // The anchors inset the bar by 10 at the sides and 6 at top and bottom: a 320 by 34 frame leaves
  // 300 by 22, the same as the size given here. Change the frame and these numbers together.
  auto* bar = AddSprite(s, t,
                        {.name = "Water Bar",
                         .sprite = "white",
                         .size = {300, 22},
                         .depth = 21,
                         .color = Color(0.3f, 0.65f, 1, 1),
                         .anchor = {.target = &frame->GetGameObject(),
                                    .left = {.rel = 0, .abs = 10},
                                    .bottom = {.rel = 0, .abs = 6},
                                    .right = {.rel = 1, .abs = -10},
                                    .top = {.rel = 1, .abs = -6}}});
  bar->GetGameObject().AddComponent<WaterBarAdjust>()->SelfWidget = bar;
  // Anchored to the frame's middle (0.5 of its width and height) and one depth above the bar, so
  // the text stays readable however far the bar reaches.
  Label* text =
      AddLabel(s, t,
               {.name = "Water Label",
                .size = 22,
                .depth = 22,
                .anchor = {.target = &frame->GetGameObject(), .left = {.rel = 0.5f}, .bottom = {.rel = 0.5f}}});
  text->GetGameObject().AddComponent<WaterLabelAdjust>()->SelfLabel = text;
  auto* only = holder->AddComponent<ShowForAircraft>();
  only->Aircraft = {2, 7};
  only->Content = content;
}

// Left of centre, above the throttle: what the freighter still carries.
void BuildCargoReadout(Scene& s, Transform& hud) {
  GameObject* holder = s.CreateObject("Cargo Readout", &hud);
  GameObject* content = s.CreateObject("Cargo Readout Content", &holder->GetTransform());
  Transform* t = &content->GetTransform();
  AddSprite(s, t,
            {.name = "Cargo Plate",
             .sprite = "panel",
             .pos = {-470, 60},
             .size = {300, 130},
             .depth = 20,
             .color = Palette::Plate});
  // Taken about its centre, the plate's left edge is at -470 - 150 = -620 and its top at 60 + 65 =
  // 125, so this corner lies 20 inside both. The top left pivot keeps that corner fixed while the
  // text changes length.
  Label* text = AddLabel(s, t,
                         {.name = "Cargo Label",
                          .size = 22,
                          .pos = {-600, 105},
                          .depth = 21,
                          .pivot = Widget::Pivot::TopLeft,
                          .alignment = Label::Alignment::Left});
  text->GetGameObject().AddComponent<CargoInformationHandler>()->SelfLabel = text;
  auto* only = holder->AddComponent<ShowForAircraft>();
  only->Aircraft = {9};
  only->Content = content;
}
}  // namespace

void BuildSpecialHud(Scene& scene, GameObject& managers, Transform& hud) {
  BuildWaterGauge(scene, hud);
  BuildCargoReadout(scene, hud);
  // Climbs to the topmost ancestor, because the tutorial's builder takes that root object as well
  // as the display; a display without a parent is its own root.
  Transform* top = &hud;
  while (top->Parent()) top = top->Parent();
  // Without a TutorialManager only the lessons' part is left out; the two read-outs above are
  // already built.
  if (auto* tm = managers.GetComponent<TutorialManager>())
    BuildTutorialHud(scene, hud, top->GetGameObject(), *tm);
  else
    Log::Error("The head-up display has no TutorialManager for the lessons' boxes");
}

}  // namespace tv
