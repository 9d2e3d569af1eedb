/*
 * Components that turn a total into label text. The coins one works over several frames:
 * UpdateTotalCoinsLabel sets the target and OnFrame moves the shown number towards it, while rings
 * and stars are written in a single call.
 */
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// Top-bar read-outs. Each keeps the text its label (if any) shows.
class TotalCoinsHandler : public Component {
 public:
  static inline TotalCoinsHandler* instance = nullptr;
  Ref<Label> SelfUILabel;
  std::string LabelText;
  // Runs from 0 to 1, and 1 means at rest, so a new component does nothing in OnFrame until a
  // count is started.
  float LerpProgress = 1;
  float CurLerpValue = 0;
  float WantedValue = 0;
  int WantedBalance = 0;  // the balance WantedValue stands for

  void OnCreate() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void OnFrame() override;
  void UpdateTotalCoinsLabel(bool InstantSet);

 private:
  void Write();
};

class TotalRingsHandler : public Component {
 public:
  Ref<Label> SelfUILabel;
  std::string LabelText;
  void UpdateTotalRingsLabel();
};

class TotalStarsHandler : public Component {
 public:
  Ref<Label> SelfUILabel;
  std::string LabelText;
  void UpdateTotalStarsLabel();
};

}  // namespace tv
