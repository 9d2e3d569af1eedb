/*
 * Loads the real world file and checks its basic shape, then damages one field at a time and
 * checks the parser's answer. The second test starts from the same shipped file, so that file has
 * to be valid for the expected errors to appear.
 */
#include <gtest/gtest.h>

#include "content/data/ContentTestSupport.h"
#include "content/data/WorldLoader.h"

namespace tv {
namespace {

using nlohmann::json;
using test::Edit;
using test::ExpectEdits;

TEST(WorldContent, TheIslandsShapeLoads) {
  auto w = LoadWorld(test::ContentDir() / "world.json");
  ASSERT_TRUE(w.Ok()) << w.Error;
  EXPECT_FALSE(w.Value.Mountains.empty());
  EXPECT_GE(w.Value.Bay.Points.size(), 2u);
  EXPECT_FALSE(w.Value.City.Name.empty());
  // The coast must stay strictly inside 42000, the same limit that bounds mountain coordinates in
  // the edits below.
  EXPECT_LT(w.Value.Island.Reach(), 42000);
}

TEST(WorldContent, BrokenFieldsAreNamedWithTheirPath) {
  // Each edit is applied to a fresh copy, so rows do not build on each other. Some values sit
  // right at a limit, such as 39 buildings where 40 are allowed. A nullopt removes the field, and
  // the two rows with an empty message show that roads and mountains may be empty lists.
  const std::vector<Edit> edits = {
      {"/Seed", -1, "Seed must be >= 0"},
      {"/Island/CoastRadius", 41000, "Island.CoastRadius with CoastNoise and the largest lobe lets the coast reach"},
      {"/Island/Lobes/0/Offset", 12000, "Island.CoastRadius with CoastNoise and the largest lobe lets the coast reach"},
      {"/Island/Lobes/0/Angle", 360, "Island.Lobes[0].Angle must be >= 0 and < 360"},
      {"/Island/Shelf", 10, "Island.Shelf is not a known field"},
      {"/Mountains/0/Height", 2500, "Mountains[0].Height must be between 0 and 1800"},
      {"/Mountains/1/From", json::array({1, 2, 3}), "Mountains[1].From must be a list of two numbers"},
      {"/Mountains/1/To", json::array({50000, 0}), "Mountains[1].To[0] must be between -42000 and 42000"},
      {"/Bay/Points", json::array({json::array({0, 0})}), "Bay.Points must hold at least the mouth and the head"},
      {"/City/Buildings", 39, "City.Buildings must be between 40 and 1000"},
      {"/City/Name", "", "City.Name must not be empty"},
      {"/Roads/0/Points", json::array({json::array({0, 0})}), "Roads[0].Points must hold at least two points"},
      {"/Forests", std::nullopt, "Forests is missing"},
      {"/Roads", json::array(), ""},
      {"/Mountains", json::array(), ""},
  };
  ExpectEdits("world.json", edits, [](const std::string& t, const std::string& n) { return ParseWorld(t, n); });
}

}  // namespace
}  // namespace tv
