#include "views/DisplayCurrentTime.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/widgets/Label.h"
#include "views/InstrumentReads.h"
#include "world/SkyboxManager.h"

namespace tv {

std::string DisplayCurrentTime::ClockText(float hours) {
  const int h = Mathf::FloorToInt(hours);
  const int m = Mathf::FloorToInt((hours - std::floor(hours)) * 60);
  std::string minutes = std::to_string(m);
  if (minutes.size() == 1) minutes = "0" + minutes;
  return std::to_string(h) + ":" + minutes;
}

void DisplayCurrentTime::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

// Late in the frame: the sky's clock moves in its own frame work, which may come after ours.
void DisplayCurrentTime::OnLateFrame() {
  SkyboxManager* sky = SkyboxManager::Instance;
  Label* label = SelfLabel.Get();
  if (!InstrumentFlight() || !sky || !label) return;
  label->SetText(ClockText(sky->TimeOfDay));
}

}  // namespace tv
