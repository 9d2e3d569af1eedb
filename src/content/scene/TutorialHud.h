#pragma once

namespace tv {

class GameObject;
class Scene;
class Transform;
class TutorialManager;

// The lessons on the head-up display: the large box over a darkened screen that a tap moves on,
// the hint box, the five focus markers with their tweens, and where each marker goes for every
// control the lessons point at (a stand-in place where the display does not show the control).
void BuildTutorialHud(Scene& scene, Transform& hud, GameObject& uiRoot, TutorialManager& tm);

}  // namespace tv
