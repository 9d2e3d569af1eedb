#pragma once
#include <string>

#include "platform/scene/GameObject.h"

namespace tv {

// The yes/no popup; a Yes answer runs the fixed action of the question asked.
class Label;

class QuestionPopupManager : public Component {
 public:
  enum class QuestionTypes {
    ResetProgressPT1 = 0,
    ResetProgressPT2 = 1,
    PurchasePlane = 2,
    QuitLevel = 3,
    ReplayTutorialPT1 = 4,
    ReplayTutorialPT2 = 5,
    FinalRateGame = 6,
    DownloadHDMap = 7,
    RemoveHDMap = 8,
    AskSkipLevel = 9,
    AskPoorPerformance = 10,
    Invalid = 11
  };
  static inline QuestionPopupManager* Instance = nullptr;
  Ref<Label> MessageTitleLabel, MessageBodyLabel, YesLabel, NoLabel;
  Ref<GameObject> MessageContainer;
  QuestionTypes ActiveQuestion = QuestionTypes::Invalid;
  // What the labels show (also without labels).
  std::string TitleText, BodyText, YesText, NoText;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void SetValues(const std::string& Title, const std::string& Message, QuestionTypes Question,
                 const std::string& YesMessage, const std::string& NoMessage);
  void OnYesClick();
  void OnNoClick();
  // Yes to leaving the mission: back to the level select (or the intro before the training).
  void QuitLevelAnswer();
  // Yes to replaying the training: the training flight with the aircraft being flown.
  void ReplayTraining();
  bool IsShowing() const { return MessageContainer && MessageContainer->ActiveSelf(); }

 private:
  void ResetProgress();
  void PurchaseSelectedPlane();
};

}  // namespace tv
