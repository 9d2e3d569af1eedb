/*
 * Reads and writes the target widget's tint, resolving the target on each call; without a widget,
 * reads give white and writes do nothing.
 */
#include "platform/widgets/TweenColor.h"

namespace tv {

Widget* TweenColor::Resolve() const { return Target ? Target.Get() : GetGameObject().GetComponent<Widget>(); }
Color TweenColor::Value() const {
  Widget* w = Resolve();
  return w ? w->GetColor() : Color::White();
}
void TweenColor::SetValue(const Color& c) {
  if (Widget* w = Resolve()) w->SetColor(c);
}

}  // namespace tv
