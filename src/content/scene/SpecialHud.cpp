#include "content/scene/SpecialHud.h"

#include <cmath>

#include "content/scene/SceneWidgets.h"
#include "content/scene/TutorialHud.h"
#include "flight/ShowForAircraft.h"
#include "missions/RingPopupHandler.h"
#include "missions/SpecialReadouts.h"
#include "platform/core/Log.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/SpritePainter.h"
#include "platform/widgets/WidgetDefs.h"
#include "tutorial/TutorialManager.h"

namespace tv {

namespace {
// Top centre, under the instruments' row: a frame, the bar growing from its left edge, the text.
void BuildWaterGauge(Scene& s, Transform& hud) {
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
// The tick of an earned checkpoint and the cross of one still to earn, white (the popup tints).
void PaintRingSprites() {
  using SpritePainter::Rgba8;
  auto stroke = [](float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::fmax(0.0f, std::fmin(1.0f, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
  };
  SpritePainter::Paint(*Atlas::Default(), "RingTick", 0, [stroke](float x, float y) -> Rgba8 {
    const float d = std::fmin(stroke(x, y, 14, 34, 27, 47), stroke(x, y, 27, 47, 51, 18));
    return d <= 5 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 0};
  });
  SpritePainter::Paint(*Atlas::Default(), "RingCross", 0, [stroke](float x, float y) -> Rgba8 {
    const float d = std::fmin(stroke(x, y, 16, 16, 48, 48), stroke(x, y, 48, 16, 16, 48));
    return d <= 5 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 0};
  });
}

// The ring hunt's progress: a bar to 100 rings over four checkpoints, each with its count and
// whether its reward is earned; a tap closes it.
void BuildRingPopup(Scene& s, Transform& hud) {
  PaintRingSprites();
  GameObject* holder = s.CreateObject("Ring Popup", &hud);
  auto* popup = holder->AddComponent<RingPopupHandler>();
  popup->ProgressBarTickSpriteName = "RingTick";
  popup->ProgressBarCrossSpriteName = "RingCross";
  popup->MessageContainer = HiddenObject(s, &holder->GetTransform(), "Ring Progress");
  Transform* t = &popup->MessageContainer->GetTransform();
  AddButton(s, t,
            {.name = "Ring Popup Close",
             .sprite = "panel",
             .pos = {0, 20},
             .size = {760, 300},
             .depth = 15,
             .color = Palette::Backdrop,
             .alpha = 0.92f,
             .action = MenuButtonHandler::ButtonAction::CloseRingPopup});
  Sprite* track = AddSprite(s, t,
                            {.name = "Ring Track",
                             .sprite = "white",
                             .pos = {0, 60},
                             .size = {640, 20},
                             .depth = 16,
                             .color = Palette::Plate});
  popup->ProgressBarInner = AddSprite(s, t,
                                      {.name = "Ring Bar",
                                       .sprite = "white",
                                       .size = {640, 20},
                                       .depth = 17,
                                       .color = Color(1, 0.8f, 0.2f, 1),
                                       .anchor = {.target = &track->GetGameObject(),
                                                  .left = {.rel = 0},
                                                  .bottom = {.rel = 0},
                                                  .right = {.rel = 0},
                                                  .top = {.rel = 1}}});
  for (int i = 0; i < RingPopupHandler::Checkpoints; ++i) {
    const float x = -320 + 160.0f * static_cast<float>(i + 1);
    popup->ProgressBarCheckpointOuter.emplace_back(
        AddSprite(s, t, {.name = "Checkpoint", .sprite = "circle", .pos = {x, 60}, .size = {54, 54}, .depth = 18}));
    popup->ProgressBarCheckpointInner.emplace_back(
        AddSprite(s, t, {.name = "Checkpoint Mark", .pos = {x, 60}, .size = {34, 34}, .depth = 19}));
    popup->Checkmarks.emplace_back(AddSprite(s, t,
                                             {.name = "Checkmark",
                                              .sprite = "RingTick",
                                              .pos = {x, 120},
                                              .size = {40, 40},
                                              .depth = 18,
                                              .color = popup->ProgressBarGreenColor}));
    popup->TotalRingLabels.emplace_back(AddLabel(s, t, {.name = "Ring Count", .size = 26, .pos = {x, 0}, .depth = 18}));
    popup->EarnedLabels.emplace_back(AddLabel(
        s, t, {.name = "Earned", .size = 20, .pos = {x, -40}, .depth = 18, .color = Color(0.75f, 0.8f, 0.9f)}));
  }
}
}  // namespace

void BuildSpecialHud(Scene& scene, GameObject& managers, Transform& hud) {
  BuildWaterGauge(scene, hud);
  BuildCargoReadout(scene, hud);
  BuildRingPopup(scene, hud);
  Transform* top = &hud;
  while (top->Parent()) top = top->Parent();
  if (auto* tm = managers.GetComponent<TutorialManager>())
    BuildTutorialHud(scene, hud, top->GetGameObject(), *tm);
  else
    Log::Error("The head-up display has no TutorialManager for the lessons' boxes");
}

}  // namespace tv
