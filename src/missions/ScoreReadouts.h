#pragma once
#include <string>
#include <vector>

#include "missions/LevelManager.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// The result and failure screens' read-outs. Each sits on the object of the label it fills and
// finds that label when it is created; the texts are also kept for tests and the runner.
class ScoreReadout : public Component {
 public:
  Ref<Label> SelfLabel;
  std::string Text;
  void OnCreate() override;

 protected:
  void Show(std::string text);
};

class DisplayMoneyEarned : public ScoreReadout {
 public:
  static inline DisplayMoneyEarned* Instance = nullptr;
  void OnCreate() override;
  void OnDestroy() override;
  void SetMoneyEarned(int MoneyEarned, int BonusMoney);
  static std::string MoneyText(int MoneyEarned, int BonusMoney, const std::string& DifficultyName);
};

class DisplayStarsUnlockedLabel : public ScoreReadout {
 public:
  static inline DisplayStarsUnlockedLabel* Instance = nullptr;
  void OnCreate() override;
  void OnDestroy() override;
  void SetDisplayStarsUnlocked(int TotalNew, float Score);
};

class Display5StarsHint : public ScoreReadout {
 public:
  static inline Display5StarsHint* Instance = nullptr;
  void OnCreate() override;
  void OnDestroy() override;
  void UpdateMessage(bool DidCollectBonus, int StarsTotal);
};

class DisplayPassengerFeedback : public ScoreReadout {
 public:
  void OnActivate() override;
  static std::string FeedbackText(const std::vector<std::string>* Comments);
};

class DisplayRandomPositiveMessage : public ScoreReadout {
 public:
  std::vector<std::string> PositivePhrases;
  void OnActivate() override;
};

class DisplayShortFailureReason : public ScoreReadout {
 public:
  static inline DisplayShortFailureReason* Instance = nullptr;
  void OnCreate() override;
  void OnDestroy() override;
  void SetShortFailReason(LevelManager::FailureReason Reason);
};

class DisplayFailTips : public ScoreReadout {
 public:
  static inline DisplayFailTips* Instance = nullptr;
  void OnCreate() override;
  void OnDestroy() override;
  void SetFailTipsReason(LevelManager::FailureReason Reason);
};

// The altitude read-out of the head-up display.
class DisplayDistance : public ScoreReadout {
 public:
  void OnFrame() override;
};

}  // namespace tv
