#pragma once
#include "platform/scene/Component.h"

namespace tv {

// The tap on a level icon; the catalogue tells it which level the icon shows.
class MenuLevelButtonHandler : public Component {
 public:
  int LevelID = 0;
};

}  // namespace tv
