/*
 * Copies the state of the water and cargo managers into their gauges on every frame. Nothing is
 * cached here, and while a widget or manager is missing the gauge keeps what it last showed.
 */
#include "missions/SpecialReadouts.h"

#include <cstdio>
#include <string>

#include "missions/JeepDropManager.h"
#include "missions/WaterSprayerManager.h"
#include "platform/core/Mathf.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"

namespace tv {

void WaterBarAdjust::OnFrame() {
  Widget* bar = SelfWidget.Get();
  WaterSprayerManager* water = WaterSprayerManager::Instance;
  if (!bar || !water) return;
  bar->RightAnchor.Relative = water->WaterLevel;
  bar->UpdateAnchors();
  // Draining can overshoot zero, for example from 0.0005 by 0.0008 to -0.0003, and that negative
  // level is what hides the bar; at exactly 0 its alpha stays 1.
  bar->SetAlpha(water->WaterLevel < 0 ? 0.0f : 1.0f);
}

void WaterLabelAdjust::OnFrame() {
  Label* label = SelfLabel.Get();
  WaterSprayerManager* water = WaterSprayerManager::Instance;
  if (!label || !water) return;
  label->SetText("WATER - " + std::to_string(Mathf::RoundToInt(water->WaterLevel * 100)) + "%");
}

void CargoInformationHandler::DisplayCargoInformation() {
  Label* label = SelfLabel.Get();
  JeepDropManager* jeeps = JeepDropManager::Instance;
  if (!label || !jeeps) return;
  char weight[32];
  // CargoWeight is per unit: 4 units of 2.5 print as 10.00.
  std::snprintf(weight, sizeof weight, "%.2f", jeeps->CargoWeight * static_cast<float>(jeeps->TotalCargo));
  label->SetText("[3AF068]Cargo Information[-]\n\nTotal Units: [55DDDD]" + std::to_string(jeeps->TotalCargo) +
                 "[-]\nWeight: [55DDDD]" + weight + "[-]");
}

}  // namespace tv
