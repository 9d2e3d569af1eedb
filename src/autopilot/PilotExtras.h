#pragma once

namespace tv {

class MissionPilot;

// What a level's own tasks add to the mission pilot's flying (rings, the jeep drop, spraying
// water, the lessons' taps). The pilot asks once per frame, before it flies its own phase.
namespace PilotExtras {

// True when it flew this frame itself (through `pilot.Hands()` or `pilot.FlyTo`), so the pilot
// leaves the controls alone this frame.
bool Fly(MissionPilot& pilot, float dt);

}  // namespace PilotExtras

}  // namespace tv
