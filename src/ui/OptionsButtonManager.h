#pragma once
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace tv {

class OptionsButtonHandler;
class Slider;
class Sprite;
class Widget;

// The one entry point that sets an option button's look and applies its setting; start-up uses
// it too, so the screen always shows what is in force.
class OptionsButtonManager : public Component {
 public:
  enum class ButtonAction {
    ToggleNotifications = 0,
    ToggleNotificationsVibration = 1,
    ToggleNotificationsSound = 2,
    ToggleSound = 3,
    ToggleSoundMusic = 4,
    ToggleSoundEffects = 5,
    SetQualityHigh = 6,
    SetQualityMedium = 7,
    SetQualityLow = 8,
    SetTiltControls = 9,
    SetButtonControls = 10,
    ToggleBatterySave = 11,
    SetDifficultyHard = 12,
    SetDifficultyNormal = 13,
    SetDifficultyEasy = 14
  };
  struct OptionHandlerGroups {
    bool OnlyAllowOneActive = false;
    std::vector<Ref<OptionsButtonHandler>> OptionButtonHandlers;
  };

  static inline OptionsButtonManager* Instance = nullptr;
  std::vector<OptionHandlerGroups> OptionButtonHandlers;
  std::string EnabledSpriteName = "check";
  std::string DisabledSpriteName = "cross";

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  // Sets and applies; false when nothing was done.
  bool SetButton(ButtonAction RequestedButtonAction, bool Enabled, bool ScriptAction);
};

// One option button: its sprite shows on or off, and the widgets that belong to it dim with it.
class OptionsButtonHandler : public Component {
 public:
  bool IsEnabled = false;
  OptionsButtonManager::ButtonAction CurrentButtonAction = OptionsButtonManager::ButtonAction::ToggleSound;
  Ref<Sprite> SelfToggleSprite;
  std::vector<Ref<Widget>> ChildWidgets;

  void OnPress(bool IsDown);
  void ToggleState();
  void ToggleState(bool ForceState);
  void SetChildState(bool Enabled);
};

// A volume slider: shows the stored volume when it first appears; later changes set it.
class VolumeBarHandler : public Component {
 public:
  enum class VolumeBarMode { Music = 0, SFX = 1 };
  VolumeBarMode SelectedMode = VolumeBarMode::Music;
  Ref<Slider> SelfBar;
  bool HasSettingsLoaded = false;

  void OnCreate() override;
  void OnActivate() override;
  void OnVolumeChanged();
};

}  // namespace tv
