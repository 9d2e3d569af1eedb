#pragma once
#include <optional>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/WidgetDefs.h"
#include "ui/MenuButtonHandler.h"

namespace tv {

class Button;

// The game's own layout pieces on top of the toolkit's definitions (platform/widgets/WidgetDefs.h:
// AddSprite, AddLabel, AddPanel, AddWidget).

// The game's palette, shared by every screen.
namespace Palette {
inline constexpr Color Title(0.95f, 0.85f, 0.45f);       // the game's name
inline constexpr Color Heading(1, 0.85f, 0.4f);          // questions and popup titles
inline constexpr Color Dusk(0.08f, 0.11f, 0.17f);        // behind the loader and the loading cover
inline constexpr Color Backdrop(0.05f, 0.07f, 0.11f);    // behind popups, with their own alpha
inline constexpr Color Plate(0.04f, 0.06f, 0.1f, 0.7f);  // behind groups of flight controls
}  // namespace Palette

// A button that runs a menu action: a sprite that takes touches, with an optional text centred on
// it. The shared fields (name, pos, size, depth, pivot, color, alpha, anchor, active) mean what
// they mean in the toolkit's definitions.
struct ButtonDef {
  std::string name{};
  std::string sprite = "button";
  Vector2 pos{};
  Vector2 size{200, 70};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  Color color = Color::White();
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  MenuButtonHandler::ButtonAction action = MenuButtonHandler::ButtonAction::Back;
  // On: the action runs when a tap completes on the button (menus). Off: it runs on touch down,
  // and again on release where the action is held (cockpit toggles).
  bool requireClick = true;
  // A label centred on the button, one depth above it (empty text: a label the game fills);
  // left out, no label.
  std::optional<std::string> text{};
  int textSize = 30;
  Color textColor = Color::White();
  // The toolkit's hover and pressed tints; off for buttons whose look a handler drives.
  bool tint = true;
  std::optional<Color> pressedColor{};
};

struct MenuButton {
  Sprite* Key = nullptr;
  Label* Text = nullptr;  // null without a text in the definition
  MenuButtonHandler* Action = nullptr;
  Button* Touch = nullptr;
};

MenuButton AddButton(Scene& scene, Transform* parent, const ButtonDef& def);

// An object that starts hidden (screens, popups, holders the game shows later).
GameObject* HiddenObject(Scene& s, Transform* parent, const std::string& name);

}  // namespace tv
