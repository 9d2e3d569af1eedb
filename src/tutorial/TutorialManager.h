#pragma once
#include "platform/scene/Component.h"

namespace tv {

// Runs the scripted lessons of the first flights. The shell tells it when the control scheme
// changes so a control-dependent step can be shown again for the new scheme.
class TutorialManager : public Component {
 public:
  static inline TutorialManager* Instance = nullptr;
  bool ResetActiveIfControlsChanged = true;
  // Times the step was reset because the controls changed (the lesson shows it again).
  int ControlChangeResets = 0;
  int TutorialStage = 0;
  bool IsTutorialActive = false;
  bool IsTutorialsPaused = false;

  // A mission is prepared or left: the lessons start again from their first step.
  void ResetTutorials() {
    TutorialStage = 0;
    IsTutorialActive = false;
    IsTutorialsPaused = false;
  }
  void SetTutorialsPaused(bool IsPaused) { IsTutorialsPaused = IsPaused; }

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnChangeControls();
};

}  // namespace tv
