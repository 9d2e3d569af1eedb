#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// Snaps its object (a camera) to one of a list of named places.
class DockToCameraPoint : public Component {
 public:
  static inline DockToCameraPoint* Instance = nullptr;
  std::vector<Ref<GameObject>> CameraDockPoints;

  // The active dock point, counted from 1.
  int CurActiveCam() const { return curActiveCam_; }
  // Takes the local pose of dock point DockID; an ID outside the list logs and moves nothing.
  void SwitchToDockPoint(int DockID);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  int curActiveCam_ = 1;
};

}  // namespace tv
