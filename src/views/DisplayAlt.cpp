/*
 * Writes the altitude or ground state into a label each frame while a flight manager is available.
 */
#include "views/DisplayAlt.h"

#include <string>

#include "flight/FlightManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "views/InstrumentReads.h"

namespace tv {

// A label assigned beforehand wins over the object's own. With neither, the whole object is
// destroyed, not just this component.
void DisplayAlt::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
  if (SelfLabel) return;
  Log::Warning("The label for the altitude display is missing on " + GetGameObject().Name());
  GetScene().Destroy(&GetGameObject());
}

void DisplayAlt::OnFrame() {
  FlightManager* fm = InstrumentManager();
  Label* label = SelfLabel.Get();
  if (!fm || !label) return;
  label->SetText(fm->IsOnGround ? "GROUNDED" : std::to_string(fm->GetPublicAltitude()) + " FT");
}

}  // namespace tv
