#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace tv {

class Widget;
class Sprite;
class Label;

// How an in-flight toggle button shows its switch: a pressed background with the icon or label
// pushed down while on, dimmed when the switch cannot be used.
class ButtonStateHandler : public Component {
 public:
  enum class ButtonType { Engine = 0, LandingGear = 1, DrivingGear = 2, DoubleSpeed = 3, Special = 4 };

  ButtonType Type = ButtonType::Engine;
  Ref<Widget> SelfWidget;
  Ref<Sprite> BackgroundSprite;
  Ref<Sprite> IconSprite;
  Ref<Label> IconLabel;
  // The anchor offsets the press moves, as authored (see RecordAnchors).
  std::vector<int> TopAnchorInit, BottomAnchorInit;

  // The flight state a look depends on.
  struct State {
    bool EngineStarted = false;
    bool HasLandingGear = false, LandingGearDown = false;
    bool OnGround = false, DrivingForward = false;
    bool DoubleSpeed = false;
    int PlaneId = -1;
    bool HasSpecial = false, SpecialEnabled = false, SpecialLocked = false;
  };
  struct Look {
    bool On = false;
    float Alpha = 1;
    std::string LabelText;  // empty: the label keeps its text
    bool FlipIcon = false;
    int PressDepth = 0;  // units the icon or label moves down while on
  };
  static Look LookFor(ButtonType Type, const State& S);
  static State CurrentState();
  static const char* SpecialLabel(int PlaneId);

  void UpdateButton();
  // Refreshes every active button in the scene (inactive ones refresh when they show).
  static void UpdateAll(Scene& scene);
  // Records the offsets the press moves: the icon's top and bottom (engine, gear), the icon's
  // and the label's (double speed), the label's (drive, special). The scene calls it again
  // after it has placed them.
  void RecordAnchors();

  void OnCreate() override;
  void OnActivate() override { UpdateButton(); }

 private:
  void Press(int depth);
};

}  // namespace tv
