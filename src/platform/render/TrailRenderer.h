#pragma once
#include <deque>

#include "platform/render/Renderer.h"

namespace tv {

// A ribbon through the object's recent positions (contrails). Points older than Time seconds
// of game time fade out; the GL backend turns the ribbon to face the camera.
class TrailRenderer : public Renderer {
 public:
  struct TrailPoint {
    Vector3 Position;
    double Time;
  };

  float Time = 5.0f;
  float StartWidth = 1.0f;
  float EndWidth = 0.0f;
  float MinVertexDistance = 0.1f;
  bool Emitting = true;
  Color StartColor = Color::White();
  Color EndColor = Color(1, 1, 1, 0);

  void Clear() { points_.clear(); }
  int PositionCount() const { return static_cast<int>(points_.size()); }
  const std::deque<TrailPoint>& Points() const { return points_; }
  // Game time of the last update (ages of the points are measured against it).
  double Now() const { return now_; }

  // Records the current position and drops expired points (the render system calls this
  // each frame with the game clock).
  void UpdateTrail(double gameTime);

  Bounds WorldBounds() const override;
  bool IsEmpty() const override { return points_.size() < 2; }
  void OnActivate() override { points_.clear(); }

 private:
  std::deque<TrailPoint> points_;
  double now_ = 0;
};

}  // namespace tv
