#pragma once
#include <string>

#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Random;
struct LevelData;

// The briefing: the mission's title, weather, departure and arrival times, rewards and text,
// filled each time the screen opens. It also asks the sky for the departure time.
class BriefScreenManager : public Component {
 public:
  Ref<Label> LevelTitleLabel, WarningSectionLabel, CoinsPerStarLabel, BriefMessageLabel;

  struct Briefing {
    std::string Title, Warning, CoinsPerStar, Message;
    float WantedTime = 0;  // hours, for the sky
  };
  // Draws the departure (minute first, then the hour) and the flight time from `random`.
  static Briefing Compose(const LevelData& Level, bool IsFreeFlight, bool FewSeats, Random& random);
  static const char* WeatherName(int weather, bool IsFreeFlight);

  void OnActivate() override;
};

// The briefing's two panels: the mission, or the help on how to fly it.
class BriefObjectiveManager : public Component {
 public:
  static inline BriefObjectiveManager* Instance = nullptr;
  Ref<GameObject> HelpObjective, MissionObjective;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void SwitchToHelpObjective();
  void SwitchToMissionObjective();
};

class BriefObjectiveSwitchHandler : public Component {
 public:
  enum class ButtonTypes { HelpButton = 0, ReturnButton = 1 };
  ButtonTypes CurrentButton = ButtonTypes::HelpButton;
  void OnClick();
};

// The loading screen's label: "[4BAC4E]进入中[-] " + the level's name.
class DisplayEnteringLabel : public Component {
 public:
  Ref<Label> SelfLabel;
  void OnCreate() override;
  void OnActivate() override;
};

}  // namespace tv
