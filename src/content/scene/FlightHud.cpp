#include "content/scene/FlightHud.h"

namespace tv {

void BuildFlightHud(Scene&, Transform*, Transform*) {}

}  // namespace tv
