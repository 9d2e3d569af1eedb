#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// One digit of the three-digit speed counter.
class DisplaySpeed : public Component {
 public:
  enum class SpeedLabelDigit { First = 0, Second = 1, Third = 2 };
  SpeedLabelDigit SelfDigit = SpeedLabelDigit::First;
  Ref<Label> SelfLabel;

  // The digit's character for a speed: 7 -> "0" "0" "7", 1234 -> "1" "2" "3", -5 -> "0" "-" "5".
  static std::string DigitText(float speed, SpeedLabelDigit digit);
  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
