#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/BundleFile.h"
#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Scene.h"

namespace tv {

class Mesh;
class Texture2D;

// What a bundle's entries hold, and the loading of a template with every entry it names. Only
// what terrain needs: meshes (a height grid or plain triangles), RGBA textures, terrain-shader
// materials, and templates of nodes with a mesh renderer and a heightfield collider.
namespace BundleAssets {

inline constexpr int MaxGridCells = 1024;
inline constexpr uint32_t MaxVertices = 1u << 21;
inline constexpr uint32_t MaxIndices = 3u << 22;
inline constexpr int MaxTextureSize = 4096;
inline constexpr int MaxNodes = 256;
inline constexpr int MaxSlots = 8;

// A regular grid of heights drawn as a surface (and usable as a heightfield collider): heights
// row by row (z * (CellsX + 1) + x), a colour and a normal per sample; triangles whose corners
// all lie below DropBelow are left out of the drawn surface.
struct GridMesh {
  int CellsX = 0, CellsZ = 0;
  float CellSize = 1;
  float DropBelow = -1e30f;
  std::vector<float> Heights{};
  std::vector<uint32_t> Colors{};  // RGBA8
  std::vector<Vector3> Normals{};
};

struct MaterialDef {
  struct Slot {
    std::string Name{};     // "_MainTex", "_OverlayTex"
    std::string Texture{};  // the entry's name
    Vector2 Scale{1, 1}, Offset{0, 0};
  };
  std::string Shader{};
  Color Main = Color::White();
  std::vector<Slot> Slots{};
};

struct NodeDef {
  std::string Name{};
  int Parent = -1;  // an earlier node, or -1 for the root (node 0)
  Vector3 Position{};
  int Layer = 0;
  std::string Mesh{}, Material{};  // a mesh renderer when both are given
  std::string Heightfield{};       // a heightfield collider over this grid mesh, its corner at the node
};

std::vector<uint8_t> EncodeGrid(const GridMesh& grid);
std::vector<uint8_t> EncodeMesh(const Mesh& mesh);
std::vector<uint8_t> EncodeTexture(const Texture2D& texture);
std::vector<uint8_t> EncodeMaterial(const MaterialDef& material);
std::vector<uint8_t> EncodeTemplate(const std::vector<NodeDef>& nodes);

// The template `name` and everything it names, decoded and checked: a recipe that builds a
// fresh copy of the object tree each time (its materials are this load's own). Empty with the
// reason when an entry is missing, damaged or of a kind or shader a template may not use.
TemplateBuilder LoadTemplate(BundleFile& bundle, const std::string& name, std::string& error);

}  // namespace BundleAssets

}  // namespace tv
