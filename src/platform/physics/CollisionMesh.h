#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Bounds.h"

namespace tv {

// Triangle data for mesh colliders, shared between colliders (terrain qualities, copies of a
// template). Triangles are index triples wound clockwise seen from the front, as rendered;
// static meshes are hit from the front only.
struct CollisionMesh {
  std::vector<Vector3> Vertices;
  std::vector<int32_t> Triangles;

  Bounds LocalBounds() const;
  // Every index in range and a whole number of triangles.
  bool IsValid() const;
};

// A regular grid of heights for terrain: Width samples along x, Depth samples along z, row by
// row (index z * Width + x), spaced CellSize apart. The grid's corner (0, 0) sits at the
// collider's local origin, heights are local y.
struct HeightfieldData {
  int Width = 0;
  int Depth = 0;
  float CellSize = 1.0f;
  std::vector<float> Heights;

  float MinHeight() const;
  float MaxHeight() const;
  bool IsValid() const;
  Bounds LocalBounds() const;
};

}  // namespace tv
