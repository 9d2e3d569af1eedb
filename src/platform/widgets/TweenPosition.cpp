/*
 * Reads and writes position in the space Worldspace selects, so From and To must be captured under
 * the same setting.
 */
#include "platform/widgets/TweenPosition.h"

namespace tv {

Vector3 TweenPosition::Value() const { return Worldspace ? GetTransform().Position() : GetTransform().LocalPosition(); }
void TweenPosition::SetValue(const Vector3& p) {
  if (Worldspace)
    GetTransform().SetPosition(p);
  else
    GetTransform().SetLocalPosition(p);
}

}  // namespace tv
