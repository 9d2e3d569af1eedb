#include "app/WorldValidation.h"
#include "platform/scene/Layers.h"
#include "world/SkyboxManager.h"

namespace tv::WorldValidation {

// The sky's own checks come with the sky, its clock and its lights; until then this says what
// of them the scene holds.
Result Sky(const Context& /*c*/) {
  Result r;
  r.Name = "sky";
  r.Detail = std::string("manager=") + (SkyboxManager::Instance ? "yes" : "no") +
             " sky_layer=" + (Layers::NameToLayer("Sky") >= 0 ? "yes" : "no") +
             " lamps_layer=" + (Layers::NameToLayer("Lamps") >= 0 ? "yes" : "no");
  return r;
}

}  // namespace tv::WorldValidation
