#pragma once
#include <vector>

#include "platform/scene/GameObject.h"

namespace tv {

// Shows its Content only while one of the listed aircraft is flown (the cargo panels on the
// freighter, the water lever on the water bombers).
class ShowForAircraft : public Component {
 public:
  std::vector<int> Aircraft;
  Ref<GameObject> Content;

 protected:
  void OnFrame() override;
};

}  // namespace tv
