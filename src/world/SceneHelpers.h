#pragma once
#include <memory>

#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Camera;
class Cubemap;
class Renderer;

// The small helpers that keep things lined up with the cameras or the aircraft.

// Keeps a reflection probe mirrored below the camera through the water plane.
class ReflectionProbeCameraMirror : public Component {
 public:
  Ref<GameObject> Probe;
  Ref<Camera> MainCamera;
  void OnFrame() override;
};

// Captures its camera's surroundings once.
class MakeCubemap : public Component {
 public:
  Ref<Camera> SelfCamera;
  std::shared_ptr<Cubemap> InCubemap;
  void OnCreate() override;
};

// A blob shadow that follows its target and always faces straight down.
class ShadowFollow : public Component {
 public:
  Ref<GameObject> FollowTransform;
  Vector3 Offset{0, 0, 0};
  void OnFrame() override;
};

// Holds the audio listener on the main camera's pose.
class AudioFollower : public Component {
 public:
  Ref<GameObject> PrimaryCamera;
  void OnFrame() override;
};

// Whether any camera drew the renderer last frame.
class AmIVisible : public Component {
 public:
  Renderer* SelfRenderer = nullptr;
  bool IsVisible = false;
  void OnCreate() override;
  void OnFrame() override;
};

// Tips its object by the height of the aircraft's direction to it: the x of that unit vector,
// read as degrees (-1 to 1), as the scenes have it.
class CharacterRotateTowardPlayer : public Component {
 public:
  void OnFrame() override;
};

}  // namespace tv
