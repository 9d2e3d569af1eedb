#pragma once
#include <functional>

#include "platform/scene/Component.h"

namespace tv {

// Runs a function each time its object becomes active (a screen opening, say).
class OnShown : public Component {
 public:
  std::function<void()> Run;

 protected:
  void OnActivate() override;
};

}  // namespace tv
