#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tv {

// The advert timer: asks for AutoAD every `interval` seconds of game time (so not while the
// game is paused) for as long as the application runs, showing its popup panel if the scene
// gives one. One timer at a time; it survives scene changes.
class NativeTimer : public Component {
 public:
  int interval = 30;
  static inline bool existTimer = false;
  TemplateBuilder PanelTemplate;  // may be empty: the desktop shows no advert panel
  Ref<GameObject> panelShowing;

  void OnFirstFrame() override;
  void OnDestroy() override;
  void Show();

 private:
  bool owner_ = false;
};

}  // namespace tv
