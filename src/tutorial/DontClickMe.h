#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Task.h"

namespace tv {

class Label;
class Tweener;

// The options screen's quality hint: a tap shows how to change the quality for a moment.
class DontClickMe : public Component {
 public:
  Ref<Label> DragMessageLabel;
  Ref<Tweener> DragMessageTween;

  void OnClick();

 private:
  Task HideLater();
};

}  // namespace tv
