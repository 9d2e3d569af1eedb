#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "content/scene/SceneWidgets.h"
#include "platform/core/Color.h"
#include "ui/MenuScreenManager.h"
#include "ui/UIAnchorAdjustPositionTween.h"

namespace tv {

class Label;
class ScreenTweenHandler;
class Sprite;
class Widget;
struct GameSceneContext;

// The look every menu screen shares: flat shapes, rounded navy panels over a darkened backdrop,
// white text with one warm accent, buttons on an 8-unit grid.
namespace Style {

constexpr Color Hex(uint32_t rgb) {
  return Color::FromBytes(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

inline constexpr Color Navy = Hex(0x14213D);           // panels, at PanelAlpha
inline constexpr Color NavyLight = Hex(0x24355A);      // neutral buttons, tiles
inline constexpr Color Shade = Color(0, 0, 0, 0.55f);  // the darkened backdrop under a popup
inline constexpr Color Text = Color::White();
inline constexpr Color TextDim = Hex(0xB8C4D9);
inline constexpr Color Amber = Hex(0xFFA400);
inline constexpr Color Gold = Hex(0xFFCA28);
inline constexpr Color Money = Hex(0x459F49);
inline constexpr Color Warning = Hex(0xFF3333);
inline constexpr Color Primary = Hex(0x43A047);
inline constexpr Color Destructive = Hex(0xD84343);
inline constexpr Color Outline = Color(0.02f, 0.04f, 0.1f, 0.85f);
inline constexpr float PanelAlpha = 0.9f;

// Font sizes on the 1280 x 720 root: titles, headings, body, small print.
inline constexpr int Title = 44, Heading = 32, Body = 26, Small = 22;
inline constexpr int Grid = 8;
inline constexpr float ThumbSize = 88;  // the smallest button side
inline constexpr float PressDepth = 4;  // a pressed button sits this much lower
inline constexpr float SlideSeconds = 0.3f;
inline constexpr int TopBarHeight = 72;

// Sprite names of the atlas.
namespace Sprites {
inline constexpr const char* Panel = "panel";
inline constexpr const char* Button = "button";
inline constexpr const char* White = "white";
inline constexpr const char* Circle = "circle";
inline constexpr const char* Star = "star";
inline constexpr const char* Lock = "lock";
inline constexpr const char* Back = "arrow";
inline constexpr const char* Coin = "coin";
inline constexpr const char* Ring = "ring";
inline constexpr const char* Clock = "clock";
}  // namespace Sprites

enum class ButtonKind { Primary, Neutral, Destructive };
Color KindColor(ButtonKind kind);

// A rounded panel: navy at PanelAlpha unless told otherwise.
struct PanelBoxDef {
  std::string name{};
  Vector2 pos{};
  Vector2 size{400, 300};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  Color color = Navy;
  float alpha = PanelAlpha;
  AnchorDef anchor{};
  bool active = true;
};
Sprite* AddPanelBox(Scene& scene, Transform* parent, const PanelBoxDef& def);

// A thumb-sized button in the game's style: its colour by kind (pressed darker and PressDepth
// lower), a caption and an optional white pictogram left of it.
struct StyledButtonDef {
  std::string name{};
  ButtonKind kind = ButtonKind::Neutral;
  Vector2 pos{};
  Vector2 size{240, ThumbSize};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  AnchorDef anchor{};
  bool active = true;
  MenuButtonHandler::ButtonAction action = MenuButtonHandler::ButtonAction::Back;
  std::optional<std::string> text{};
  int textSize = Body;
  std::string icon{};  // sprite name; empty: none
};
MenuButton AddStyledButton(Scene& scene, Transform* parent, const StyledButtonDef& def);

// A label in the game's style: white, outlined when it is drawn over the world.
LabelDef TextDef(LabelDef def);

// Makes a bare object a layer of its own: everything below it draws, and takes taps, in the
// order of the layers' depths, whatever the depths inside other layers (the scrolling rows of the
// level and plane select screens are layers too).
void AddLayer(GameObject& object, int depth);
inline constexpr int BriefLayer = 20, BackscreenLayer = 35, OverFlightLayer = 40, UnlockLayer = 45, OptionsLayer = 50,
                     LoadingLayer = 60, BackLayer = 90, PopupLayer = 100;

// The screen's transition handler, registered with the screen stack at the screen's slot.
ScreenTweenHandler& ScreenSlides(GameSceneContext& ctx, MenuScreenManager::ScreenNames screen);
// Makes a widget one of the slides of a screen: it comes in from `edge` and goes back out.
UIAnchorAdjustPositionTween* AddSlide(ScreenTweenHandler& screen, Widget& widget,
                                      UIAnchorAdjustPositionTween::Edge edge);
// A bare frame that slides with the screen, anchored to the UI root as given.
Widget* AddSlideGroup(GameSceneContext& ctx, ScreenTweenHandler& screen, Transform& parent, const WidgetDef& def,
                      UIAnchorAdjustPositionTween::Edge edge);

}  // namespace Style

}  // namespace tv
