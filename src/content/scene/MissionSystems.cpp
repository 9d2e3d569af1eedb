#include "content/scene/MissionSystems.h"

namespace tv {

void BuildMissionSystems(Scene&, GameObject&, Transform*) {}

}  // namespace tv
