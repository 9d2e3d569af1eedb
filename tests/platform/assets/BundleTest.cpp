/*
 * Covers the bundle format from hash to finished scene objects. SmallBundle writes a complete
 * bundle in memory, BundleFile checks the container's table when opening it, and
 * BundleAssets::LoadTemplate reads the named entries and builds a template that a scene can
 * instantiate. The failure tests keep these two stages apart: changed definitions must open and
 * then fail to load, while a damaged table must fail to open. Payload hashes are checked only on
 * reading, so a changed payload passes the first stage and fails the second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/assets/BundleAssets.h"
#include "platform/assets/BundleFile.h"
#include "platform/core/Sha256.h"
#include "platform/loop/Engine.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {
namespace {

using Kind = BundleFile::Kind;
using Bytes = std::vector<uint8_t>;

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string Text, Hex;
  };
  // The lengths exercise the padding: nothing, less than one block, and 56 bytes, where the marker
  // byte and the 8-byte length no longer fit into the first 64-byte block. The 1000 bytes run over
  // many blocks.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256::Hex(Sha256::Of(c.Text.data(), c.Text.size())), c.Hex) << c.Text.size();
  // An empty payload read into an empty vector hands over no bytes at all.
  EXPECT_EQ(Sha256::Hex(Sha256::Of(nullptr, 0)), cases[0].Hex);
}

// A small but complete bundle: a 4 x 4 grid, a triangle, a texture, a terrain material and a
// template with a renderer and a heightfield collider.
Bytes SmallBundle(
    const std::function<void(BundleAssets::MaterialDef&, std::vector<BundleAssets::NodeDef>&)>& edit = {}) {
  BundleFile::Writer w;
  // Four cells a side need five vertices a side, hence the 25 heights, colours and normals.
  BundleAssets::GridMesh grid{.CellsX = 4, .CellsZ = 4, .CellSize = 2.5f};
  for (int i = 0; i < 25; ++i) {
    // i / 5 is the row. Rows 0 and 1 lie at -1, and rows 2, 3 and 4 at 0.5, 1 and 1.5. With
    // DropBelow at -0.9 only the strip between rows 0 and 1 is wholly below, so 4 cells or 8 of
    // the 32 triangles go.
    grid.Heights.push_back(i / 5 <= 1 ? -1.0f : static_cast<float>(i / 5 - 1) * 0.5f);
    grid.Colors.push_back(0xFF3366AAu);
    grid.Normals.push_back(Vector3::Up());
  }
  grid.DropBelow = -0.9f;
  w.Add("Ground", Kind::Mesh, BundleAssets::EncodeGrid(grid));
  auto tri = std::make_shared<Mesh>();
  tri->Vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  tri->Indices = {0, 1, 2};
  w.Add("Tri", Kind::Mesh, BundleAssets::EncodeMesh(*tri));
  w.Add("Tex", Kind::Texture, BundleAssets::EncodeTexture(Texture2D(2, 2)));
  BundleAssets::MaterialDef mat{.Shader = Shaders::Terrain, .Slots = {{.Name = "_OverlayTex", .Texture = "Tex"}}};
  // Parent is an index into this list, and a parent must stand before its children. The grid is 4
  // * 2.5 = 10 wide, so the collider's offset of -5 is half of it.
  std::vector<BundleAssets::NodeDef> nodes = {
      {.Name = "Chunk", .Layer = 11, .Mesh = "Ground", .Material = "Look"},
      {.Name = "Bits", .Parent = 0, .Layer = 0, .Mesh = "Tri", .Material = "Look"},
      {.Name = "Collider", .Parent = 0, .Position = {-5, 0, -5}, .Layer = 11, .Heightfield = "Ground"},
  };
  // The edit comes before encoding, so the changed definitions are written with correct offsets
  // and hashes, and only LoadTemplate can object to them.
  if (edit) edit(mat, nodes);
  w.Add("Look", Kind::Material, BundleAssets::EncodeMaterial(mat));
  w.Add("Chunk.tvt", Kind::Template, BundleAssets::EncodeTemplate(nodes));
  return w.Bytes();
}

std::unique_ptr<BundleFile> Open(Bytes b, std::string& error) {
  return BundleFile::Open(BundleFile::FromBytes(std::move(b)), error);
}

TEST(Bundle, ATemplateLoadsWithEverythingItNames) {
  std::string error;
  auto bundle = Open(SmallBundle(), error);
  ASSERT_TRUE(bundle) << error;
  ASSERT_EQ(bundle->Entries().size(), 5u);
  // It was added last, so the order comes from the writer and not from the calls to Add.
  EXPECT_EQ(bundle->Entries().front().Name, "Chunk.tvt");  // sorted by name
  TemplateBuilder t = BundleAssets::LoadTemplate(*bundle, "Chunk.tvt", error);
  ASSERT_TRUE(t) << error;
  Engine engine;
  GameObject* a = engine.GetScene().Instantiate(t);
  GameObject* b = engine.GetScene().Instantiate(t);
  // The first node becomes the instance itself, which leaves the other two as its children.
  ASSERT_EQ(a->GetTransform().Children().size(), 2u);
  EXPECT_EQ(a->Layer(), 11);
  auto* field = a->GetComponentInChildren<HeightfieldCollider>();
  ASSERT_TRUE(field);
  // Width counts vertices, not cells. Height 12 is row 2, column 2, so its value is (2 - 1) * 0.5.
  EXPECT_EQ(field->Data()->Width, 5);
  EXPECT_FLOAT_EQ(field->Data()->Heights[12], 0.5f);
  EXPECT_EQ(field->GetTransform().LocalPosition(), Vector3(-5, 0, -5));
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();
  ASSERT_TRUE(ra && rb);
  // The grid's first strip of cells lies below DropBelow and is left out.
  EXPECT_EQ(ra->GetMesh()->TriangleCount(), 32u - 8u);
  EXPECT_TRUE(ra->SharedMaterial()->GetTexture("_OverlayTex"));
  // Each copy has its own material: a swapped texture reaches no other copy.
  ra->SharedMaterial()->SetTexture("_OverlayTex", nullptr);
  EXPECT_TRUE(rb->SharedMaterial()->GetTexture("_OverlayTex"));
}

TEST(Bundle, TemplatesHoldOnlyWhatTerrainNeeds) {
  using Edit = std::function<void(BundleAssets::MaterialDef&, std::vector<BundleAssets::NodeDef>&)>;
  struct Case {
    const char* What;
    Edit Change;
    const char* Expected;
  };
  const Case cases[] = {
      {"another shader", [](auto& m, auto&) { m.Shader = Shaders::Lit; }, "asks for the shader"},
      {"a missing texture", [](auto& m, auto&) { m.Slots[0].Texture = "Nope"; }, "names Nope"},
      {"a texture used as a mesh", [](auto&, auto& n) { n[1].Mesh = "Tex"; }, "is not of the kind"},
      {"a collider over triangles", [](auto&, auto& n) { n[2].Heightfield = "Tri"; }, "which is not a grid"},
      {"a parent that comes later", [](auto&, auto& n) { n[1].Parent = 2; }, "parent comes after it"},
      {"a second root", [](auto&, auto& n) { n[1].Parent = -1; }, "parent comes after it"},
      {"layer 32", [](auto&, auto& n) { n[1].Layer = 32; }, "on layer 32"},
      {"a renderer without a material", [](auto&, auto& n) { n[1].Material = ""; }, "without a mesh or a material"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string error;
    auto bundle = Open(SmallBundle(c.Change), error);
    // The container has to open in every case; otherwise the refusal would come from the wrong
    // stage.
    ASSERT_TRUE(bundle) << error;
    EXPECT_FALSE(BundleAssets::LoadTemplate(*bundle, "Chunk.tvt", error));
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
  }
}

// The container's own checks, on bytes changed after writing.
TEST(Bundle, TheReaderRefusesDamagedContainers) {
  const Bytes good = SmallBundle();
  // The header takes 16 bytes. An entry starts with a two-byte name length and the name, followed
  // by the kind. Chunk.tvt sorts first and has 9 letters, so its kind is at 16 + 2 + 9 = 27 and
  // its payload offset starts at 28.
  const size_t firstEntry = 16, kindAt = firstEntry + 2 + std::strlen("Chunk.tvt");
  // Takes the bytes by value, so each case damages its own copy and good stays whole.
  auto set = [](Bytes b, size_t at, std::initializer_list<uint8_t> v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  struct Case {
    const char* What;
    Bytes Data;
    const char* Expected;
  };
  Bytes cut = good;
  // 40 bytes hold the header and only the beginning of the first entry.
  cut.resize(40);
  Bytes shortFile = good;
  // One byte less leaves the table intact but makes the last payload reach past the end.
  shortFile.resize(good.size() - 1);
  // Numbers are little-endian, so the count becomes 0x7FFFFFFF and a 1 in the offset's seventh
  // byte moves it beyond 2^48. 0xC0 can never occur in UTF-8. A first letter Z turns the name into
  // Zhunk.tvt, which sorts after the Ground that follows it.
  const Case cases[] = {
      {"another magic", set(good, 0, {'X'}), "not a bundle"},
      {"too many entries", set(good, 12, {0xFF, 0xFF, 0xFF, 0x7F}), "at most 4096"},
      {"a table cut short", cut, "cut short"},
      {"an empty name", set(good, firstEntry, {0, 0}), "bad name length"},
      {"a name that is not UTF-8", set(good, firstEntry + 2, {0xC0}), "not valid UTF-8"},
      {"a control character in a name", set(good, firstEntry + 2, {0x07}), "not valid UTF-8"},
      {"an unknown kind", set(good, kindAt, {9}), "unknown kind 9"},
      {"names out of order", set(good, firstEntry + 2, {'Z'}), "out of order"},
      {"a payload past the end", set(good, kindAt + 1 + 6, {0x01}), "outside the file"},
      {"a payload inside the table", set(good, kindAt + 1, {16 + 3}), "outside the file"},
      {"a file cut short", shortFile, "outside the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string error;
    EXPECT_FALSE(Open(c.Data, error));
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
  }
  // A payload changed after writing is caught by its hash when it is read.
  Bytes flipped = good;
  // The last byte belongs to a payload and not to the table. The template names every other entry,
  // so loading it reads the damaged one wherever that payload lies.
  flipped.back() ^= 1;
  std::string error;
  auto bundle = Open(flipped, error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_FALSE(BundleAssets::LoadTemplate(*bundle, "Chunk.tvt", error));
  EXPECT_NE(error.find("does not match its hash"), std::string::npos) << error;
}

// The fuzz corpus's seed is a bundle written by hand from the format: it must load.
TEST(Bundle, TheFuzzCorpusSeedIsAValidBundle) {
  // The variable has to be set by whatever runs the tests; without it this test fails rather than
  // being skipped.
  const char* src = std::getenv("TV_SOURCE_DIR");
  ASSERT_TRUE(src);
  std::string error;
  auto bundle = BundleFile::Open(BundleFile::FromFile(std::string(src) + "/fuzz/corpus/bundle/small.tvb"), error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_TRUE(BundleAssets::LoadTemplate(*bundle, "Chunk.tvt", error)) << error;
}

}  // namespace
}  // namespace tv
