#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace tv {

class Sprite;
class Label;

// A cockpit status panel: one switch's state as a word on a coloured plate, refreshed every
// frame of a flight.
class DisplayCurrentButtonState : public Component {
 public:
  enum class ButtonType {
    Engine = 0,
    Wipers = 1,
    Radio = 2,
    CargoDoor = 3,
    DrivingGear = 4,
    LandingGear = 5,
    CargoDrop = 6
  };
  enum class Tone { On, Off, Other };

  ButtonType SelectedButtonType = ButtonType::Engine;
  Ref<Sprite> OnOffBG;
  Ref<Label> OnOffLabel;
  Color OnColor{0.168f, 0.741f, 0.168f, 1};
  Color OffColor{0.7f, 0.168f, 0.168f, 1};
  Color OtherColor{0.576f, 0.168f, 0.741f, 1};

  // The state a panel reads.
  struct State {
    bool EngineStarted = false;
    bool WipersRunning = false;
    bool RadioChatter = false;
    bool DoorLocked = false;
    bool OnGround = false, DrivingForward = false;
    bool LandingGearDown = false;
    // Cargo: without a cargo-drop system in the scene the panel reads the door only.
    bool HasCargoInfo = false;
    int TotalCargo = 0;
    bool Dropping = false;
  };
  struct Reading {
    std::string Text;
    Tone Colour = Tone::Off;
  };
  static Reading Read(ButtonType Type, const State& S);
  static State CurrentState();

  void Refresh();
  void OnFrame() override;
};

}  // namespace tv
