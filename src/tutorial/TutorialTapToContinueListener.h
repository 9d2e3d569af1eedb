#pragma once
#include "platform/scene/Component.h"

namespace tv {

// The large message box's tap area: a tap moves the lesson on, unless the lessons are paused.
class TutorialTapToContinueListener : public Component {
 public:
  void OnCreate() override;
  void OnClick();
};

}  // namespace tv
