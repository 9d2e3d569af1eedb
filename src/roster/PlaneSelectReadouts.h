#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// The small read-outs around the plane select screen. Each fills the label on its own object
// when it becomes active.
class DisplaySelectedPlane : public Component {
 public:
  Ref<Label> SelfLabel;
  void OnCreate() override;
  void OnActivate() override;
  // The text for an aircraft; empty where the label is left as it is.
  static std::string TextFor(int PlaneID);
};

class DisplayPlayerStats : public Component {
 public:
  Ref<Label> SelfLabel;
  void OnCreate() override;
  void OnActivate() override;
  static std::string StatsText(double TotalPlayTime, int TotalCompleted, int TotalFails, int TotalPlanesUnlocked);
};

class DisplayStrengthMultiplier : public Component {
 public:
  static inline DisplayStrengthMultiplier* Instance = nullptr;
  Ref<Label> SelfLabel;
  void OnCreate() override;
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnActivate() override { UpdateDisplay(); }
  void UpdateDisplay();
};

}  // namespace tv
