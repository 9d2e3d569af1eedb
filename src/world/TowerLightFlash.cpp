/*
 * Adds up frame time and, at each switch time, turns one lamp off and the next one on, returning
 * to the first after the last.
 */
#include "world/TowerLightFlash.h"

#include "platform/loop/Time.h"
#include "platform/render/LensFlare.h"

namespace tv {

void TowerLightFlash::OnFrame() {
  // An empty tower has nothing to step through.
  if (TowerLights.empty()) return;
  NextLightWaitTime += Time::DeltaTime();
  if (NextLightWaitTime < TimeBetweenLightSwitch) return;
  NextLightWaitTime = 0;
  const int count = static_cast<int>(TowerLights.size());
  auto show = [&](int i, bool shown) {
    if (LensFlare* f = TowerLights[static_cast<size_t>(i)].Get()) f->DisabledDuringPlay = !shown;
  };
  // Brings any index into the list first: with 4 lamps, -1 becomes 3 and 5 becomes 1.
  CurLight = ((CurLight % count) + count) % count;
  show(CurLight, false);
  CurLight = CurLight + 1 >= count ? 0 : CurLight + 1;
  show(CurLight, true);
}

}  // namespace tv
