/*
 * Packs meshes, textures, materials and templates into byte payloads and builds scene objects from
 * them again. The Encode functions write through Out; LoadTemplate reads through In, with a Loader
 * that follows names from the template to its meshes and materials, and from those to textures.
 * Writer and reader share no schema, so a change of field order or width must be made on both
 * sides. On the reading side bad data throws Bad, which LoadTemplate turns into an error text. The
 * resulting builder holds the decoded data itself and can be run repeatedly.
 */
#include "platform/assets/BundleAssets.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/physics/HeightfieldCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace tv::BundleAssets {

namespace {
// First byte of a mesh payload. The numbers are part of the stored format, so changing one makes
// existing bundles unreadable.
enum class MeshEncoding : uint8_t { Grid = 1, Triangles = 2 };

// Thrown by the decoding code for malformed content and caught in LoadTemplate.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Appends values with the low byte first, whatever the machine's byte order: U32(0x04030201)
// writes 01 02 03 04.
class Out {
 public:
  std::vector<uint8_t> Bytes;
  void U8(uint32_t v) { Bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v), U8(v >> 8); }
  void U32(uint32_t v) { U16(v), U16(v >> 16); }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  // A 16-bit byte count followed by the characters, with no terminator.
  void Text(const std::string& s) {
    U16(static_cast<uint32_t>(s.size()));
    Bytes.insert(Bytes.end(), s.begin(), s.end());
  }
  // Packs a normal into three signed bytes. 1 becomes 127, -1 becomes -127, and 0.5 becomes
  // lround(63.5) = 64, which reads back as about 0.504. Readers that need unit length must
  // normalize again.
  void Normal(const Vector3& n) {
    for (float c : {n.x, n.y, n.z})
      U8(static_cast<uint8_t>(static_cast<int8_t>(std::lround(std::clamp(c, -1.0f, 1.0f) * 127))));
  }
};

// Reads with every length checked against what is left.
class In {
 public:
  // Keeps a reference, so the byte vector has to outlive the reader.
  explicit In(const std::vector<uint8_t>& b) : b_(b) {}
  uint32_t U8() {
    Need(1);
    return b_[at_++];
  }
  uint32_t U16() {
    // Read into a variable first, since C++ does not fix which operand of | is evaluated first and
    // the bytes could be swapped.
    const uint32_t low = U8();
    return low | U8() << 8;
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | U16() << 16;
  }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    // NaN and infinity stop here, so later range checks and geometry need not allow for them.
    if (!std::isfinite(f)) throw Bad("a number that is not finite");
    return f;
  }
  std::string Text(size_t max) {
    const size_t n = U16();
    if (n > max) throw Bad("a name longer than " + std::to_string(max));
    Need(n);
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }
  Vector3 Normal() {
    Vector3 n;
    for (float* c : {&n.x, &n.y, &n.z}) *c = static_cast<int8_t>(U8()) / 127.0f;
    return n;
  }
  // at_ never passes the size, so the subtraction cannot wrap. Testing at_ + n against the size
  // instead could overflow for a huge n.
  void Need(size_t n) const {
    if (n > b_.size() - at_) throw Bad("cut short");
  }
  // Leftover bytes mean that writer and reader disagree about the layout, so they are an error and
  // not skipped.
  void End() const {
    if (at_ != b_.size()) throw Bad("has bytes after its end");
  }

 private:
  const std::vector<uint8_t>& b_;
  size_t at_ = 0;
};

// The low byte is passed first and the high byte last: 0xFF0000FF gives the bytes 255, 0, 0, 255.
Color Rgba(uint32_t c) {
  return Color::FromBytes(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                          static_cast<uint8_t>(c >> 24));
}

// Reads what EncodeGrid writes after the encoding byte. The counts are of cells, and a grid has
// one more vertex than cells along each side.
GridMesh ReadGrid(In& in) {
  GridMesh g;
  g.CellsX = static_cast<int>(in.U16());
  g.CellsZ = static_cast<int>(in.U16());
  if (g.CellsX < 1 || g.CellsZ < 1 || g.CellsX > MaxGridCells || g.CellsZ > MaxGridCells)
    throw Bad("a grid of " + std::to_string(g.CellsX) + " x " + std::to_string(g.CellsZ) + " cells");
  g.CellSize = in.F32();
  if (!(g.CellSize > 0)) throw Bad("a grid cell size that is not positive");
  g.DropBelow = in.F32();
  const size_t n = static_cast<size_t>(g.CellsX + 1) * static_cast<size_t>(g.CellsZ + 1);
  // Each vertex takes 4 bytes of height, 4 of colour and 3 of normal. A 2 x 1 grid has 3 x 2 = 6
  // vertices and needs 66 bytes. Checked before the resize, so a short payload with large counts
  // allocates nothing.
  in.Need(n * 11);
  g.Heights.resize(n), g.Colors.resize(n), g.Normals.resize(n);
  for (float& h : g.Heights) h = in.F32();
  for (uint32_t& c : g.Colors) c = in.U32();
  for (Vector3& v : g.Normals) v = in.Normal();
  return g;
}

// Builds the drawn surface of a grid. Heights lie row by row along x, so with CellsX = 2 the
// vertex x = 1, z = 1 is at 1 * 3 + 1 = 4. The stored normals and colours are copied by plain
// index, which relies on CreateHeightfield laying out its vertices in that same order.
std::shared_ptr<Mesh> GridSurface(const GridMesh& g) {
  auto mesh = Mesh::CreateHeightfield(g.CellsX, g.CellsZ, g.CellSize, [&](int x, int z) {
    return g.Heights[static_cast<size_t>(z * (g.CellsX + 1) + x)];
  });
  mesh->Colors.resize(mesh->Vertices.size());
  for (size_t i = 0; i < mesh->Vertices.size(); ++i) {
    mesh->Normals[i] = g.Normals[i].Normalized();
    mesh->Colors[i] = Rgba(g.Colors[i]);
  }
  std::vector<uint32_t> kept;
  for (size_t t = 0; t + 2 < mesh->Indices.size(); t += 3) {
    const uint32_t a = mesh->Indices[t], b = mesh->Indices[t + 1], c = mesh->Indices[t + 2];
    // A triangle goes only when all three corners lie below DropBelow, so one that crosses the
    // level stays whole. The vertices stay in the array, which keeps the indices valid.
    if (mesh->Vertices[a].y < g.DropBelow && mesh->Vertices[b].y < g.DropBelow && mesh->Vertices[c].y < g.DropBelow)
      continue;
    kept.insert(kept.end(), {a, b, c});
  }
  mesh->Indices = std::move(kept);
  mesh->Apply();
  return mesh;
}

// Reads what EncodeMesh writes after the encoding byte: whole arrays one after another, not
// interleaved vertices.
std::shared_ptr<Mesh> ReadTriangles(In& in) {
  const uint32_t vertices = in.U32(), indices = in.U32();
  if (vertices > MaxVertices || indices > MaxIndices || indices % 3) throw Bad("a mesh of unlikely size");
  // 27 bytes a vertex (position 12, normal 3, texture coordinate 8, colour 4) and 4 an index. A
  // quad with 4 vertices and 6 indices needs 108 + 24 = 132 bytes.
  in.Need(static_cast<size_t>(vertices) * (12 + 3 + 8 + 4) + static_cast<size_t>(indices) * 4);
  auto m = std::make_shared<Mesh>();
  m->Vertices.resize(vertices), m->Normals.resize(vertices), m->Uv.resize(vertices), m->Colors.resize(vertices);
  // The braces matter: a braced list is evaluated left to right, while the arguments of an
  // ordinary call have no fixed order and could mix up the coordinates.
  for (Vector3& p : m->Vertices) p = {in.F32(), in.F32(), in.F32()};
  for (Vector3& n : m->Normals) n = in.Normal().Normalized();
  for (Vector2& uv : m->Uv) uv = {in.F32(), in.F32()};
  for (Color& c : m->Colors) c = Rgba(in.U32());
  m->Indices.resize(indices);
  for (uint32_t& i : m->Indices) {
    i = in.U32();
    // Also rejects any index when the mesh has no vertices.
    if (i >= vertices) throw Bad("a triangle naming a vertex it does not have");
  }
  m->Apply();
  return m;
}

// One load of a template: every entry decoded once, shared by the nodes that name it.
class Loader {
 public:
  explicit Loader(BundleFile& b) : bundle_(b) {}

  // Fetches the raw bytes of a named entry. The kind is compared first, so a texture's bytes are
  // never parsed as a mesh, for instance.
  std::vector<uint8_t> Payload(const std::string& name, BundleFile::Kind kind) {
    const BundleFile::Entry* e = bundle_.Find(name);
    if (!e) throw Bad("names " + name + ", which the bundle does not hold");
    if (e->Type != kind) throw Bad(name + " is not of the kind it is used as");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!bundle_.Read(*e, bytes, error)) throw Bad(error);
    return bytes;
  }

  struct DecodedMesh {
    std::shared_ptr<Mesh> Surface;
    std::shared_ptr<HeightfieldData> Grid;  // only for grid meshes
  };
  // The returned reference stays valid while the Loader lives, as std::map does not move its
  // elements on insertion. An entry that fails to decode throws before it is stored.
  const DecodedMesh& MeshNamed(const std::string& name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    const std::vector<uint8_t> bytes = Payload(name, BundleFile::Kind::Mesh);
    In in(bytes);
    DecodedMesh d;
    const auto encoding = static_cast<MeshEncoding>(in.U8());
    if (encoding == MeshEncoding::Grid) {
      const GridMesh g = ReadGrid(in);
      d.Surface = GridSurface(g);
      d.Grid = std::make_shared<HeightfieldData>();
      // Width and Depth count vertices: 64 cells make 65. The collider data keeps all heights,
      // including those whose triangles GridSurface left out.
      d.Grid->Width = g.CellsX + 1, d.Grid->Depth = g.CellsZ + 1, d.Grid->CellSize = g.CellSize;
      d.Grid->Heights = g.Heights;
    } else if (encoding == MeshEncoding::Triangles) {
      d.Surface = ReadTriangles(in);
    } else {
      throw Bad(name + " has an unknown mesh encoding");
    }
    in.End();
    return meshes_[name] = std::move(d);
  }

  std::shared_ptr<Texture2D> TextureNamed(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    const std::vector<uint8_t> bytes = Payload(name, BundleFile::Kind::Texture);
    In in(bytes);
    const int w = static_cast<int>(in.U16()), h = static_cast<int>(in.U16());
    const uint32_t flags = in.U8();
    // Bit 0 of the flags selects Repeat; a value above 1 is refused.
    if (w < 1 || h < 1 || w > MaxTextureSize || h > MaxTextureSize || flags > 1) throw Bad(name + " is not a texture");
    // Four bytes a pixel, checked before the image is allocated: 256 x 256 needs 262144.
    in.Need(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    Image image(w, h);
    for (uint8_t& p : image.Pixels) p = static_cast<uint8_t>(in.U8());
    in.End();
    auto tex = std::make_shared<Texture2D>(std::move(image));
    tex->Name = name;
    tex->Wrap = flags & 1 ? Texture::WrapMode::Repeat : Texture::WrapMode::Clamp;
    return textures_[name] = tex;
  }

  std::shared_ptr<Material> MaterialNamed(const std::string& name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    const std::vector<uint8_t> bytes = Payload(name, BundleFile::Kind::Material);
    In in(bytes);
    const std::string shader = in.Text(64);
    // Terrain in a bundle is drawn with the terrain shader only.
    if (shader != Shaders::Terrain) throw Bad(name + " asks for the shader \"" + shader + "\"");
    auto m = std::make_shared<Material>(shader);
    // Separate declarations are read in order, which the arguments of the Color call below would
    // not guarantee.
    const float r = in.F32(), g = in.F32(), b = in.F32(), a = in.F32();
    m->SetMainColor(Color(r, g, b, a));
    const uint32_t slots = in.U8();
    if (slots > MaxSlots) throw Bad(name + " has too many texture slots");
    for (uint32_t i = 0; i < slots; ++i) {
      const std::string slot = in.Text(64), texture = in.Text(BundleFile::MaxNameLength);
      const Vector2 scale{in.F32(), in.F32()}, offset{in.F32(), in.F32()};
      // Decodes another bundle entry with a reader of its own, so the position in this material's
      // bytes is unaffected.
      m->SetTexture(slot, TextureNamed(texture));
      m->SetTextureScale(slot, scale);
      m->SetTextureOffset(slot, offset);
    }
    in.End();
    return materials_[name] = m;
  }

  // Decodes and checks the whole template up front, then returns a function that only creates
  // objects. Format errors therefore show at load time, not when a copy is made.
  TemplateBuilder Template(const std::string& name) {
    const std::vector<uint8_t> bytes = Payload(name, BundleFile::Kind::Template);
    In in(bytes);
    const int count = static_cast<int>(in.U16());
    if (count < 1 || count > MaxNodes) throw Bad(name + " has " + std::to_string(count) + " nodes");
    struct Node {
      std::string Name;
      int Parent;
      Vector3 Position;
      int Layer;
      std::shared_ptr<Mesh> Surface;
      std::shared_ptr<Material> Look;
      std::shared_ptr<HeightfieldData> Grid;
    };
    auto nodes = std::make_shared<std::vector<Node>>();
    for (int i = 0; i < count; ++i) {
      Node n;
      n.Name = in.Text(BundleFile::MaxNameLength);
      // The parent is stored in 16 bits; the signed cast turns 0xFFFF back into -1.
      n.Parent = static_cast<int16_t>(in.U16());
      // Node 0, and no other, carries -1, and a parent's index must be lower than the node's own.
      // The builder below can then look up a parent in `made` while it is still filling that list.
      if ((i == 0) != (n.Parent == -1) || n.Parent >= i) throw Bad(name + " has a node whose parent comes after it");
      n.Position = {in.F32(), in.F32(), in.F32()};
      n.Layer = static_cast<int>(in.U8());
      if (n.Layer > 31) throw Bad(name + " puts a node on layer " + std::to_string(n.Layer));
      const std::string mesh = in.Text(BundleFile::MaxNameLength), material = in.Text(BundleFile::MaxNameLength);
      const std::string field = in.Text(BundleFile::MaxNameLength);
      if (mesh.empty() != material.empty()) throw Bad(name + " has a renderer without a mesh or a material");
      if (!mesh.empty()) n.Surface = MeshNamed(mesh).Surface, n.Look = MaterialNamed(material);
      if (!field.empty()) {
        // The heightfield may name the same entry as the mesh; the cache then hands out the one
        // decoded result.
        n.Grid = MeshNamed(field).Grid;
        if (!n.Grid) throw Bad(name + " makes a heightfield of " + field + ", which is not a grid");
      }
      nodes->push_back(std::move(n));
    }
    in.End();
    // Captures the node list by shared pointer, so the builder outlives the Loader and does not
    // read the bundle again. Copies share meshes and heightfield data.
    return [nodes](Scene& scene, Transform* parent) -> GameObject* {
      std::vector<GameObject*> made;
      for (const Node& n : *nodes) {
        GameObject* o =
            scene.CreateObject(n.Name, n.Parent < 0 ? parent : &made[static_cast<size_t>(n.Parent)]->GetTransform());
        o->SetLayer(n.Layer);
        o->GetTransform().SetLocalPosition(n.Position);
        if (n.Surface) {
          auto* r = o->AddComponent<MeshRenderer>();
          r->SetMesh(n.Surface);
          // Each copy gets its own material, so swapping a texture touches no other copy.
          r->SetSharedMaterial(std::make_shared<Material>(*n.Look));
        }
        if (n.Grid) o->AddComponent<HeightfieldCollider>(n.Grid);
        made.push_back(o);
      }
      // Node 0 is the root, and the count check above ensures that it exists.
      return made.front();
    };
  }

 private:
  BundleFile& bundle_;
  std::map<std::string, DecodedMesh> meshes_;
  std::map<std::string, std::shared_ptr<Texture2D>> textures_;
  std::map<std::string, std::shared_ptr<Material>> materials_;
};
}  // namespace

// The array lengths are not written, so Heights, Colors and Normals must each hold (CellsX + 1) *
// (CellsZ + 1) entries, or ReadGrid will take bytes of one array for another.
std::vector<uint8_t> EncodeGrid(const GridMesh& g) {
  Out o;
  o.U8(static_cast<uint32_t>(MeshEncoding::Grid));
  o.U16(static_cast<uint32_t>(g.CellsX)), o.U16(static_cast<uint32_t>(g.CellsZ));
  o.F32(g.CellSize), o.F32(g.DropBelow);
  for (float h : g.Heights) o.F32(h);
  for (uint32_t c : g.Colors) o.U32(c);
  for (const Vector3& n : g.Normals) o.Normal(n);
  return o.Bytes;
}

// Optional arrays shorter than the vertex list are filled up (normal up, texture coordinate zero,
// opaque white), because ReadTriangles expects an entry per vertex in each of them.
std::vector<uint8_t> EncodeMesh(const Mesh& m) {
  Out o;
  o.U8(static_cast<uint32_t>(MeshEncoding::Triangles));
  o.U32(static_cast<uint32_t>(m.Vertices.size())), o.U32(static_cast<uint32_t>(m.Indices.size()));
  for (const Vector3& p : m.Vertices) o.F32(p.x), o.F32(p.y), o.F32(p.z);
  for (size_t i = 0; i < m.Vertices.size(); ++i) o.Normal(i < m.Normals.size() ? m.Normals[i] : Vector3::Up());
  for (size_t i = 0; i < m.Vertices.size(); ++i) {
    const Vector2 uv = i < m.Uv.size() ? m.Uv[i] : Vector2{};
    o.F32(uv.x), o.F32(uv.y);
  }
  for (size_t i = 0; i < m.Vertices.size(); ++i) o.U32(i < m.Colors.size() ? m.Colors[i].ToRGBA8() : 0xFFFFFFFFu);
  for (uint32_t i : m.Indices) o.U32(i);
  return o.Bytes;
}

// The pixels are copied unchanged; TextureNamed expects exactly width * height * 4 bytes of them.
std::vector<uint8_t> EncodeTexture(const Texture2D& t) {
  Out o;
  o.U16(static_cast<uint32_t>(t.Width())), o.U16(static_cast<uint32_t>(t.Height()));
  o.U8(t.Wrap == Texture::WrapMode::Repeat ? 1 : 0);
  o.Bytes.insert(o.Bytes.end(), t.GetImage().Pixels.begin(), t.GetImage().Pixels.end());
  return o.Bytes;
}

// Textures are written by name, so each must also be in the bundle when the material is loaded.
std::vector<uint8_t> EncodeMaterial(const MaterialDef& m) {
  Out o;
  o.Text(m.Shader);
  o.F32(m.Main.r), o.F32(m.Main.g), o.F32(m.Main.b), o.F32(m.Main.a);
  o.U8(static_cast<uint32_t>(m.Slots.size()));
  for (const auto& s : m.Slots) {
    o.Text(s.Name), o.Text(s.Texture);
    o.F32(s.Scale.x), o.F32(s.Scale.y), o.F32(s.Offset.x), o.F32(s.Offset.y);
  }
  return o.Bytes;
}

// Nodes must be listed with parents before children and the root first. Nothing is checked here; a
// wrong order is refused by Loader::Template.
std::vector<uint8_t> EncodeTemplate(const std::vector<NodeDef>& nodes) {
  Out o;
  o.U16(static_cast<uint32_t>(nodes.size()));
  for (const NodeDef& n : nodes) {
    o.Text(n.Name);
    // Going through int16_t stores -1 as 0xFFFF, which the reader casts back.
    o.U16(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(n.Parent))));
    o.F32(n.Position.x), o.F32(n.Position.y), o.F32(n.Position.z);
    o.U8(static_cast<uint32_t>(n.Layer));
    // An empty name is written as length 0 and means that the node has no such part.
    o.Text(n.Mesh), o.Text(n.Material), o.Text(n.Heightfield);
  }
  return o.Bytes;
}

// Returns an empty function on failure, so test the result before calling it. `error` is written
// only on failure.
TemplateBuilder LoadTemplate(BundleFile& bundle, const std::string& name, std::string& error) {
  try {
    Loader loader(bundle);
    return loader.Template(name);
  } catch (const Bad& e) { error = e.what(); } catch (const std::bad_alloc&) {
    error = name + " is too large to load";
  }
  return {};
}

}  // namespace tv::BundleAssets
