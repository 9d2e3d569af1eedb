/*
 * Builds the mission countdown: a panel with a label in it, and a TimerManager that is given both.
 * The panel starts inactive, so nothing shows until it is switched on.
 */
#include "content/scene/HudTimer.h"

#include "content/scene/SceneWidgets.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "shell/TimerManager.h"

namespace tv {

void BuildHudTimer(Scene& scene, GameObject& hud, const AnchorDef& place) {
  // Sits on the display and not on the panel, which is created inactive below.
  auto* timer = hud.AddComponent<TimerManager>();
  Sprite* box = AddSprite(scene, &hud.GetTransform(),
                          {.name = "Timer",
                           .sprite = "panel",
                           .depth = 10,
                           .color = Palette::Backdrop,
                           .alpha = 0.8f,
                           .anchor = place,
                           .active = false});
  timer->TimerWidget = box;
  // A child of the panel, so it is shown and hidden with it; its depth of 11 puts it just over the
  // panel's 10. Text too long for the box is shrunk to fit.
  timer->TimerLabel = AddLabel(scene, &box->GetTransform(),
                               {.name = "Time Left",
                                .text = "00:00",
                                .size = 40,
                                .depth = 11,
                                .color = Palette::Heading,
                                .anchor = AnchorDef::Fill(&box->GetGameObject(), {.left = 6, .right = 6}),
                                .width = 10,
                                .height = 10,
                                .overflow = Label::Overflow::ShrinkContent,
                                .alignment = Label::Alignment::Center,
                                .outline = 2});
}

}  // namespace tv
