#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;
class ProgressBar;

// The altitude bar and its number (world units, as the cockpit has always shown them).
class AltimeterHandler : public Component {
 public:
  static constexpr float FullScale = 4000;
  Ref<ProgressBar> SelfProgressBar;
  Ref<Label> AltitudeLabel;

  // "1,234 英尺".
  static std::string AltitudeText(float altitude);
  void OnFrame() override;
};

}  // namespace tv
