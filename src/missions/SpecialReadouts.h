#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;
class Widget;

// The water gauge's bar: as wide as the tank is full, hidden once it has run dry.
class WaterBarAdjust : public Component {
 public:
  Ref<Widget> SelfWidget;
  void OnFrame() override;
};

// The water gauge's text, "WATER - 75%".
class WaterLabelAdjust : public Component {
 public:
  Ref<Label> SelfLabel;
  void OnFrame() override;
};

// The cargo aircraft's load: units on board and their weight.
class CargoInformationHandler : public Component {
 public:
  Ref<Label> SelfLabel;
  void OnFrame() override { DisplayCargoInformation(); }
  void DisplayCargoInformation();
};

}  // namespace tv
