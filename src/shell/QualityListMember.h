#pragma once
#include "platform/scene/Component.h"

namespace tv {

// Puts its object on one of the game manager's quality lists for as long as it exists, for
// decoration made after the scene was built (a terrain chunk's trees): it is shown or hidden
// with the level now in force and on every change after.
class QualityListMember : public Component {
 public:
  // On: shown at High only (HighQualityOnly); off: at Mid and High (MidHighQualityOnly).
  bool HighOnly = false;

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace tv
