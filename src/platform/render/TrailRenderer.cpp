/*
 * Keeps a queue of timed positions, oldest in front, and bounds the ribbon drawn through them.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/scene/GameObject.h"

namespace tv {

void TrailRenderer::UpdateTrail(double gameTime) {
  now_ = gameTime;
  while (!points_.empty() && gameTime - points_.front().Time > Time) points_.pop_front();
  if (!Emitting) return;
  Vector3 p = GetTransform().Position();
  // The newest point follows the object until it has moved far enough to leave a new one.
  if (points_.size() >= 2 &&
      Vector3::Distance(points_[points_.size() - 2].Position, p) < std::max(MinVertexDistance, 0.0f)) {
    // With a minimum distance of 0.1, the last point slides along and is re-stamped until it is
    // 0.1 from the one before it.
    points_.back() = {p, gameTime};
    return;
  }
  points_.push_back({p, gameTime});
}

Bounds TrailRenderer::WorldBounds() const {
  if (points_.empty()) return Bounds(GetTransform().Position(), Vector3::Zero());
  Vector3 mn = points_.front().Position, mx = mn;
  for (const TrailPoint& t : points_) {
    mn = Vector3::Min(mn, t.Position);
    mx = Vector3::Max(mx, t.Position);
  }
  // Half the wider end pads every axis, since the ribbon may turn any way.
  float w = std::max(StartWidth, EndWidth) * 0.5f;
  return Bounds::FromMinMax(mn - Vector3::One() * w, mx + Vector3::One() * w);
}

}  // namespace tv
