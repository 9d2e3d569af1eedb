#include "content/scene/HudTimer.h"

#include "content/scene/SceneWidgets.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "shell/TimerManager.h"

namespace tv {

void BuildHudTimer(Scene& scene, GameObject& hud) {
  auto* timer = hud.AddComponent<TimerManager>();
  Sprite* box = AddSprite(scene, &hud.GetTransform(),
                          {.name = "Timer",
                           .sprite = "panel",
                           .pos = {310, 310},
                           .size = {200, 72},
                           .depth = 10,
                           .color = Palette::Backdrop,
                           .alpha = 0.8f,
                           .active = false});
  timer->TimerWidget = box;
  timer->TimerLabel = AddLabel(
      scene, &box->GetTransform(),
      {.name = "Time Left", .text = "00:00", .size = 44, .depth = 11, .color = Palette::Heading, .outline = 2});
}

}  // namespace tv
