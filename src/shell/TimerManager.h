#pragma once
#include <string>

#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Widget;

// The countdown of a timed mission: counts down in game time during a flight, shows minutes and
// seconds on the head-up display, takes bonuses, and tells the level manager when time is up.
// It sits on the head-up display: while that is hidden the countdown waits.
class TimerManager : public Component {
 public:
  static inline TimerManager* Instance = nullptr;
  float TimeRemaining = 0;
  bool IsTimerRunning = false;
  Ref<Widget> TimerWidget;
  Ref<Label> TimerLabel;
  Ref<Widget> MessageBoxWidget;
  bool WasTimerRunning = false;
  // What the label shows.
  std::string TimerText;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

  void SetTimerRunning(bool IsRunning);
  void AddTime(int Amount, bool LogMessage);
  // MM:SS of whole seconds, each part two digits.
  static std::string FormatTime(float Seconds);
};

}  // namespace tv
