/*
 * Generates primitive meshes and keeps the derived data of a mesh up to date. Each builder fills
 * vertices, normals and uvs, lists triangles without caring about their winding, and hands the
 * mesh to Finish, which turns the triangles to match the normals and then calls Apply. The normals
 * a builder writes therefore decide which side of a face is visible.
 */
#include "platform/render/Mesh.h"

#include <cmath>

namespace tv {

namespace {
// Builders list triangles in any order; this makes every one wind so that its face normal
// agrees with its vertex normals, which is what the renderer's front-face rule expects.
void OrientByNormals(Mesh& m) {
  // Needs valid indices and a normal for every vertex used, which the builders supply before
  // calling Finish.
  for (size_t i = 0; i + 2 < m.Indices.size(); i += 3) {
    const Vector3& a = m.Vertices[m.Indices[i]];
    const Vector3& b = m.Vertices[m.Indices[i + 1]];
    const Vector3& c = m.Vertices[m.Indices[i + 2]];
    Vector3 n = m.Normals[m.Indices[i]] + m.Normals[m.Indices[i + 1]] + m.Normals[m.Indices[i + 2]];
    // Swapping two corners reverses the winding. A triangle without area gives 0 and is left as it
    // is.
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) < 0) std::swap(m.Indices[i + 1], m.Indices[i + 2]);
  }
}

// A grid of (cols + 1) x (rows + 1) vertices already pushed from `base`, row-major.
void AddGridIndices(Mesh& m, uint32_t base, int cols, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Each row holds cols + 1 vertices. With base 0 and cols 2, the cell at r = 1, c = 0 gets i0
      // = 3, i1 = 4, i2 = 6 and i3 = 7.
      uint32_t i0 = base + static_cast<uint32_t>(r * (cols + 1) + c);
      uint32_t i1 = i0 + 1, i2 = i0 + static_cast<uint32_t>(cols + 1), i3 = i2 + 1;
      m.Indices.insert(m.Indices.end(), {i0, i2, i1, i1, i2, i3});
    }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
  OrientByNormals(*m);
  // Comes last so that the new version stands for the final index order.
  m->Apply();
  return m;
}
}  // namespace

void Mesh::Apply() {
  // Normals are not touched here; after moving vertices, RecalculateNormals is a separate call.
  RecalculateBounds();
  ++version_;
}

Mesh::SubMesh Mesh::GetSubMesh(int i) const {
  // Without sub-meshes any i, even a negative one, yields the whole index list; with them, an i
  // out of range yields an empty range.
  if (SubMeshes.empty()) return {0, static_cast<uint32_t>(Indices.size())};
  if (i < 0 || i >= static_cast<int>(SubMeshes.size())) return {};
  return SubMeshes[static_cast<size_t>(i)];
}

void Mesh::RecalculateBounds() {
  if (Vertices.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  Vector3 mn = Vertices[0], mx = Vertices[0];
  for (const Vector3& v : Vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  // Starts from zero because each triangle adds its share to its three corners; shared vertices
  // end up smooth.
  Normals.assign(Vertices.size(), Vector3::Zero());
  for (size_t i = 0; i + 2 < Indices.size(); i += 3) {
    uint32_t a = Indices[i], b = Indices[i + 1], c = Indices[i + 2];
    if (a >= Vertices.size() || b >= Vertices.size() || c >= Vertices.size()) continue;
    // The cross product is as long as twice the triangle's area, so large triangles weigh more in
    // the sum. Its direction follows the winding, so the indices must already be in the right
    // order.
    Vector3 n = Vector3::Cross(Vertices[b] - Vertices[a], Vertices[c] - Vertices[a]);
    Normals[a] += n;
    Normals[b] += n;
    Normals[c] += n;
  }
  for (Vector3& n : Normals) n = n.Normalized();
  ++version_;
}

std::shared_ptr<Mesh> Mesh::CreateBox(const Vector3& size) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  const Vector3 normals[6] = {Vector3::Right(), Vector3::Left(),    Vector3::Up(),
                              Vector3::Down(),  Vector3::Forward(), Vector3::Back()};
  for (const Vector3& n : normals) {
    // Two axes spanning the face.
    Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::Right() : Vector3::Up();
    // For the top and bottom faces u is Right, since crossing the y axis with Up would give zero
    // and flatten the face.
    Vector3 v = Vector3::Cross(n, u);
    uint32_t base = static_cast<uint32_t>(m->Vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (auto& c : corners) {
      // The sum has 1 or -1 on each axis, and h scales it to the box. For size (2, 4, 6), the
      // first corner of the right face is (1, -1, -1) times (1, 2, 3), so (1, -2, -3).
      Vector3 p = Vector3::Scale(n + u * c[0] + v * c[1], h);
      m->Vertices.push_back(p);
      // Faces share no vertices, 24 in total, so each keeps its own flat normal and hard edges.
      m->Normals.push_back(n);
      m->Uv.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
    }
    m->Indices.insert(m->Indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
  }
  return Finish(m);
}

static std::shared_ptr<Mesh> BuildSphere(float radius, int segments, int rings, bool inward) {
  auto m = std::make_shared<Mesh>();
  // Fewer than 3 segments or 2 rings would enclose no volume.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / rings;
    float phi = (v - 0.5f) * Mathf::Pi;  // -90 (bottom) .. 90 (top)
    // The last column repeats the first position with u = 1 instead of 0, so the texture does not
    // run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / segments;
      float theta = u * 2.0f * Mathf::Pi;
      Vector3 n{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
      m->Vertices.push_back(n * radius);
      // Only the normal is flipped for a dome; Finish then reverses the triangles, which makes
      // them face the inside.
      m->Normals.push_back(inward ? -n : n);
      m->Uv.push_back({u, v});
    }
  }
  AddGridIndices(*m, 0, segments, rings);
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
  return BuildSphere(radius, segments, rings, false);
}
std::shared_ptr<Mesh> Mesh::CreateSkyDome(float radius, int segments, int rings) {
  return BuildSphere(radius, segments, rings, true);
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(segments, 3);
  float h = height * 0.5f;
  // Side.
  for (int row = 0; row < 2; ++row)
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / segments;
      float t = u * 2.0f * Mathf::Pi;
      Vector3 n{std::sin(t), 0, std::cos(t)};
      m->Vertices.push_back(n * radius + Vector3(0, row ? h : -h, 0));
      m->Normals.push_back(n);
      m->Uv.push_back({u, static_cast<float>(row)});
    }
  // The side's vertices were pushed first, so its grid starts at base 0.
  AddGridIndices(*m, 0, segments, 1);
  // Caps.
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? h : -h;
    Vector3 n = cap ? Vector3::Up() : Vector3::Down();
    // The caps get rim vertices of their own, because the side's vertices have outward normals and
    // the caps need vertical ones.
    uint32_t centre = static_cast<uint32_t>(m->Vertices.size());
    m->Vertices.push_back({0, y, 0});
    m->Normals.push_back(n);
    m->Uv.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
      float t = static_cast<float>(s) / segments * 2.0f * Mathf::Pi;
      m->Vertices.push_back({std::sin(t) * radius, y, std::cos(t) * radius});
      m->Normals.push_back(n);
      m->Uv.push_back({0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)});
    }
    // Both caps list their triangles in the same order, which suits the top; Finish turns those of
    // the bottom. The rim has segments + 1 vertices, so centre + 2 + s stays in range at the last
    // step.
    for (int s = 0; s < segments; ++s) m->Indices.insert(m->Indices.end(), {centre, centre + 1 + s, centre + 2 + s});
  }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::CreateCapsule(float radius, float height, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  // Height 4 and radius 1 give 1. A height below the diameter is clamped to 0, which leaves a
  // sphere of the full radius, taller than asked.
  float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight section
  // Two hemispheres joined by one band: rows go from the bottom pole to the top pole.
  int rows = 0;
  for (int hemi = 0; hemi < 2; ++hemi)
    for (int r = 0; r <= rings; ++r) {
      // Both hemispheres include their equator row (phi = 0), one at -half and one at +half; the
      // band between these two rows is the straight side.
      float phi = hemi == 0 ? -Mathf::Pi * 0.5f + (Mathf::Pi * 0.5f) * r / rings : (Mathf::Pi * 0.5f) * r / rings;
      float yOff = hemi == 0 ? -half : half;
      for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / segments;
        float t = u * 2.0f * Mathf::Pi;
        Vector3 n{std::cos(phi) * std::sin(t), std::sin(phi), std::cos(phi) * std::cos(t)};
        Vector3 p = n * radius + Vector3(0, yOff, 0);
        m->Vertices.push_back(p);
        m->Normals.push_back(n);
        // The v coordinate follows y over the total height: with height 4 and radius 1 the lower
        // equator at y = -1 gets 0.25.
        m->Uv.push_back({u, height > 0 ? (p.y + height * 0.5f) / height : 0.5f});
      }
      ++rows;
    }
  // There is one band fewer than rows: 8 rings give 18 rows and 17 bands.
  AddGridIndices(*m, 0, segments, rows - 1);
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int cellsX, int cellsZ) {
  auto m = std::make_shared<Mesh>();
  cellsX = std::max(cellsX, 1);
  cellsZ = std::max(cellsZ, 1);
  float dx = width / cellsX, dz = depth / cellsZ;
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) {
      // The x index runs fastest, as AddGridIndices expects.
      m->Vertices.push_back({-width * 0.5f + x * dx, 0, -depth * 0.5f + z * dz});
      m->Normals.push_back(Vector3::Up());
      m->Uv.push_back({static_cast<float>(x) / cellsX, static_cast<float>(z) / cellsZ});
    }
  AddGridIndices(*m, 0, cellsX, cellsZ);
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::CreateQuad(float width, float height) {
  auto m = std::make_shared<Mesh>();
  float w = width * 0.5f, h = height * 0.5f;
  m->Vertices = {{-w, -h, 0}, {w, -h, 0}, {-w, h, 0}, {w, h, 0}};
  // For this quad the triangle 0, 2, 1 already faces -z, so Finish leaves the order alone.
  m->Normals.assign(4, Vector3::Back());
  m->Uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  m->Indices = {0, 2, 1, 1, 2, 3};
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::CreateHeightfield(int cellsX, int cellsZ, float cellSize,
                                              const std::function<float(int, int)>& height) {
  auto m = std::make_shared<Mesh>();
  cellsX = std::max(cellsX, 1);
  cellsZ = std::max(cellsZ, 1);
  float ox = -cellsX * cellSize * 0.5f, oz = -cellsZ * cellSize * 0.5f;
  std::vector<float> hs(static_cast<size_t>((cellsX + 1) * (cellsZ + 1)));
  auto H = [&](int x, int z) {
    // Clamping lets border samples stand in for the neighbours they lack.
    x = std::clamp(x, 0, cellsX);
    z = std::clamp(z, 0, cellsZ);
    return hs[static_cast<size_t>(z * (cellsX + 1) + x)];
  };
  // All heights are read before any vertex is built, since a normal needs the samples around it.
  // This also calls height just once per sample.
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) hs[static_cast<size_t>(z * (cellsX + 1) + x)] = height(x, z);
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) {
      m->Vertices.push_back({ox + x * cellSize, H(x, z), oz + z * cellSize});
      // Central differences give smooth shading across cells.
      Vector3 n{H(x - 1, z) - H(x + 1, z), 2.0f * cellSize, H(x, z - 1) - H(x, z + 1)};
      // The normal leans away from the rise: heights 1 and 3 on either side in x with cellSize 1
      // give (-2, 2, 0), a 45 degree slope.
      m->Normals.push_back(n.Normalized());
      m->Uv.push_back({static_cast<float>(x) / cellsX, static_cast<float>(z) / cellsZ});
    }
  AddGridIndices(*m, 0, cellsX, cellsZ);
  return Finish(m);
}

}  // namespace tv
