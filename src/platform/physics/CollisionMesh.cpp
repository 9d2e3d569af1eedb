/*
 * Measures and checks the vertex and height data behind mesh and terrain colliders. The IsValid
 * methods test sizes before they walk the data and refuse NaN and infinities; the bounds methods
 * do no such checks.
 */
#include "platform/physics/CollisionMesh.h"

#include <algorithm>
#include <cmath>

namespace tv {

Bounds CollisionMesh::LocalBounds() const {
  if (Vertices.empty()) return {};
  Vector3 mn = Vertices[0], mx = Vertices[0];
  for (const Vector3& v : Vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  return Bounds::FromMinMax(mn, mx);
}

bool CollisionMesh::IsValid() const {
  // Vertices without any triangles pass, since zero is a whole number of triangles.
  if (Vertices.empty() || Triangles.size() % 3 != 0) return false;
  for (const Vector3& v : Vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  for (int32_t i : Triangles)
    if (i < 0 || static_cast<size_t>(i) >= Vertices.size()) return false;
  return true;
}

float HeightfieldData::MinHeight() const {
  return Heights.empty() ? 0.0f : *std::min_element(Heights.begin(), Heights.end());
}
float HeightfieldData::MaxHeight() const {
  return Heights.empty() ? 0.0f : *std::max_element(Heights.begin(), Heights.end());
}

bool HeightfieldData::IsValid() const {
  if (Width < 2 || Depth < 2 || !(CellSize > 0) || !std::isfinite(CellSize)) return false;
  // Both factors are widened before the product, so a large grid cannot overflow int.
  if (Heights.size() != static_cast<size_t>(Width) * static_cast<size_t>(Depth)) return false;
  for (float h : Heights)
    if (!std::isfinite(h)) return false;
  return true;
}

Bounds HeightfieldData::LocalBounds() const {
  // A side of n samples spans n - 1 cells: Width 5 with CellSize 2 ends at x = 8.
  return Bounds::FromMinMax({0, MinHeight(), 0}, {CellSize * static_cast<float>(Width - 1), MaxHeight(),
                                                  CellSize * static_cast<float>(Depth - 1)});
}

}  // namespace tv
