#pragma once

namespace tv {

class GameObject;
class Scene;

// The head-up display's instruments, anchored to the display's frame: the heading strip with the
// destination arrow under it and the clock beside it (top centre, between the pause button and the
// minimap's buttons), the speed bar, counter and attitude dials on the left edge, the altimeter and
// the altitude read-outs on the right edge. Returns the compass's plate, which the mission timer
// sits beside.
GameObject* BuildHudInstruments(Scene& scene, GameObject& frame);

}  // namespace tv
