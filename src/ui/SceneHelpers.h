#pragma once
#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class ButtonStateHandler;
class Camera;
class Label;
class Material;
class Table;

// Small helpers placed on scene objects; none keeps state beyond its object.

// Keeps a UI object over the screen position of a 3D object (depth zeroed).
class UIAlignWith3DObject : public Component {
 public:
  Ref<GameObject> TargetTransform;
  Ref<Camera> WorldCamera;  // null: the main camera
  void OnLateFrame() override;
};

// Lays its table out again whenever it is shown.
class UpdateUITableOnEnable : public Component {
 public:
  Ref<Table> SelfUITable;
  void OnActivate() override;
};

// Refreshes a cockpit button's look when clicked and when shown.
class OnClickButtonUpdater : public Component {
 public:
  Ref<ButtonStateHandler> LinkedButton;
  void OnActivate() override;
  void OnClick();
};

// During level 34 only, the picture jumps up and down as a failing screen would.
class ScreenJumpAround : public Component {
 public:
  std::shared_ptr<Material> SelfMaterial;
  float DistortionPos = 0;
  void OnFrame() override;
};

// Objects that exist for authoring only.
class debugHide : public Component {
 public:
  void OnCreate() override;
};
class HideInPlayMode : public Component {
 public:
  void OnCreate() override;
};
class HideMesh : public Component {
 public:
  void OnFirstFrame() override;
};

// "fps: N" every 0.1 s (a frame time of 0 is a very fast frame, not an error).
class DebugUpdateFPS : public Component {
 public:
  Ref<Label> SelfLabel;
  void OnCreate() override;
  void OnFrame() override;
  static std::string Text(float frameTime);

 private:
  float sinceUpdate_ = 0;
};

// A label that flips between "NO" and "YES" on each click.
class debugSetLodQuality : public Component {
 public:
  Ref<Label> SelfLabel;
  bool State = false;
  void OnCreate() override;
  void OnClick();
};

// Shows its panel only while the debug mode is on, checked whenever its object is shown.
class DebugModePanel : public Component {
 public:
  Ref<GameObject> Panel;
  void OnActivate() override;
};

}  // namespace tv
