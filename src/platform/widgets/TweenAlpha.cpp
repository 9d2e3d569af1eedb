/*
 * Reads and writes the target widget's alpha, resolving the target on each call; without a widget,
 * reads give 0 and writes do nothing.
 */
#include "platform/widgets/TweenAlpha.h"

namespace tv {

Widget* TweenAlpha::Resolve() const { return Target ? Target.Get() : GetGameObject().GetComponent<Widget>(); }
float TweenAlpha::Value() const {
  Widget* w = Resolve();
  return w ? w->Alpha() : 0.0f;
}
void TweenAlpha::SetValue(float a) {
  if (Widget* w = Resolve()) w->SetAlpha(a);
}

}  // namespace tv
