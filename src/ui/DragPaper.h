#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class TextureWidget;

// A long sheet of paper read by dragging: the texture scrolls and the contents follow it.
class DragPaper : public Component {
 public:
  static inline DragPaper* Instance = nullptr;
  Ref<TextureWidget> PaperSprite;
  Ref<GameObject> PaperContents;
  float ScrollSpeedMod = 0.005f;

  void OnCreate() override;
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnDrag(float DeltaY);
  // One step back toward the top; true once it is back there.
  bool ScrollBackToDefault();
};

}  // namespace tv
