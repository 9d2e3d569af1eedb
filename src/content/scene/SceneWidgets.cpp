/*
 * Provides the building blocks for scene UI: a sprite that works as a menu button, and an object
 * that starts out inactive. AddButton gathers sprite, optional caption, touch area, action handler
 * and click logic on one object and returns the parts for further use.
 */
#include "content/scene/SceneWidgets.h"

#include "platform/scene/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"

namespace tv {

MenuButton AddButton(Scene& scene, Transform* parent, const ButtonDef& def) {
  MenuButton b;
  b.Key = AddSprite(scene, parent,
                    {.name = def.name,
                     .sprite = def.sprite,
                     .pos = def.pos,
                     .size = def.size,
                     .depth = def.depth,
                     .pivot = def.pivot,
                     .color = def.color,
                     .alpha = def.alpha,
                     .anchor = def.anchor,
                     .active = def.active});
  // Without a text no label is made and b.Text is not assigned here. The caption sits one depth
  // above the button's face so that it is drawn over it.
  if (def.text)
    b.Text = AddLabel(
        scene, &b.Key->GetTransform(),
        {.name = "Text", .text = *def.text, .size = def.textSize, .depth = def.depth + 1, .color = def.textColor});
  GameObject& o = b.Key->GetGameObject();
  o.AddComponent<TouchArea>();
  b.Action = o.AddComponent<MenuButtonHandler>();
  b.Action->CurrentButtonAction = def.action;
  b.Action->RequireClickAction = def.requireClick;
  b.Touch = o.AddComponent<Button>();
  b.Touch->TintColors = def.tint;
  if (def.pressedColor) b.Touch->PressedColor = *def.pressedColor;
  // The handler itself picks click or press by RequireClickAction, so both are wired.
  Ref<MenuButtonHandler> action(b.Action);
  // The callbacks hold a Ref and check it on every call, so a handler that is gone by then is
  // skipped.
  b.Touch->OnClick.Add([action] {
    if (MenuButtonHandler* a = action.Get()) a->OnClick();
  });
  b.Touch->OnPress.Add([action](bool down) {
    if (MenuButtonHandler* a = action.Get()) a->OnPress(down);
  });
  return b;
}

GameObject* HiddenObject(Scene& s, Transform* parent, const std::string& name) {
  GameObject* o = s.CreateObject(name, parent);
  o->SetActive(false);
  return o;
}

}  // namespace tv
