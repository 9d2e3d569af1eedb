#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "platform/render/GpuResource.h"

namespace tv {

// Triangle mesh in local space. Front faces wind clockwise seen from outside (the game's
// left-handed convention); the GL backend sets its front-face state to match.
class Mesh {
 public:
  struct SubMesh {
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
  };

  std::vector<Vector3> Vertices;
  std::vector<Vector3> Normals;    // empty: RecalculateNormals() or flat lighting
  std::vector<Vector2> Uv;         // empty: zero
  std::vector<Color> Colors;       // empty: white
  std::vector<uint32_t> Indices;   // triangles
  std::vector<SubMesh> SubMeshes;  // empty: one sub-mesh with every index
  // Per vertex, which node of its PartsRenderer moves it; empty: the renderer's own transform.
  std::vector<uint8_t> Nodes;

  // Call after editing the arrays: refreshes the bounds and tells the GPU copy to upload again.
  void Apply();
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& GetBounds() const { return bounds_; }
  uint64_t Version() const { return version_; }
  size_t TriangleCount() const { return Indices.size() / 3; }
  int SubMeshCount() const { return SubMeshes.empty() ? 1 : static_cast<int>(SubMeshes.size()); }
  SubMesh GetSubMesh(int i) const;

  // Primitive builders; every one is centred on the origin unless told otherwise.
  static std::shared_ptr<Mesh> CreateBox(const Vector3& size);
  static std::shared_ptr<Mesh> CreateSphere(float radius, int segments = 24, int rings = 16);
  // Inward-facing sphere for a sky dome: seen from inside, uv.x around, uv.y from bottom to top.
  static std::shared_ptr<Mesh> CreateSkyDome(float radius, int segments = 32, int rings = 16);
  // Along the y axis.
  static std::shared_ptr<Mesh> CreateCylinder(float radius, float height, int segments = 20);
  // Along the y axis; height is the total height including the caps.
  static std::shared_ptr<Mesh> CreateCapsule(float radius, float height, int segments = 16, int rings = 8);
  // In the xz plane, facing +y, subdivided into cells.
  static std::shared_ptr<Mesh> CreatePlane(float width, float depth, int cellsX = 1, int cellsZ = 1);
  // In the xy plane, facing -z (towards a default camera looking along +z).
  static std::shared_ptr<Mesh> CreateQuad(float width, float height);
  // A heightfield patch: (cellsX + 1) x (cellsZ + 1) samples, height(ix, iz) in world units,
  // cellSize apart, the patch centred on the origin in x and z. uv spans 0..1.
  static std::shared_ptr<Mesh> CreateHeightfield(int cellsX, int cellsZ, float cellSize,
                                                 const std::function<float(int ix, int iz)>& height);

  // GPU copy owned by the backend that uploaded it.
  mutable std::unique_ptr<GpuResource> Gpu;

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace tv
