/*
 * Loads the aircraft models from the real content file, then breaks one field at a time and checks
 * the message that comes back. The count of 12 is handed to the loader, which ties the models to
 * the roster by number and by ID order.
 */
#include <gtest/gtest.h>

#include "content/data/AircraftModelLoader.h"
#include "content/data/ContentTestSupport.h"

namespace tv {
namespace {

using nlohmann::json;
using test::Edit;
using test::ExpectEdits;

TEST(AircraftModelContent, EveryRosterAircraftHasAModel) {
  auto m = LoadAircraftModels(test::ContentDir() / "models.json", 12);
  ASSERT_TRUE(m.Ok()) << m.Error;
  ASSERT_EQ(m.Value.size(), 12u);
  for (size_t i = 0; i < m.Value.size(); ++i) {
    EXPECT_EQ(m.Value[i].ID, static_cast<int>(i));
    // Sections are placed by their share of the fuselage length, so the first must sit at exactly
    // 0 and the last at 1.
    EXPECT_EQ(m.Value[i].Fuselage.front().At, 0);
    EXPECT_EQ(m.Value[i].Fuselage.back().At, 1);
  }
  EXPECT_FALSE(LoadAircraftModels(test::ContentDir() / "models.json", 11).Ok()) << "one model per roster entry";
}

TEST(AircraftModelContent, BrokenFieldsAreNamedWithTheirPath) {
  // An entry holds a JSON pointer, the new value (nullopt removes the field) and the expected
  // message. An empty message means the edited file is still valid, as with a Winglet of 0.5.
  const std::vector<Edit> edits = {
      {"/aircraft/3/ID", 4, "aircraft[3].ID must be 3 (models are listed in ID order)"},
      {"/aircraft/0/Livery/TailDesign", "Stars", "aircraft[0].Livery.TailDesign must be one of Plain, Band, Tip"},
      {"/aircraft/0/Livery/Base", json::array({1, 2, 3}), "aircraft[0].Livery.Base[1] must be between 0 and 1"},
      {"/aircraft/1/Fuselage/2/At", 0.001, "aircraft[1].Fuselage[2].At must not be before the previous section's"},
      {"/aircraft/1/Fuselage/12/At", 0.99, "aircraft[1].Fuselage must run from At 0 (the nose) to At 1"},
      {"/aircraft/1/Fuselage", json::array(), "aircraft[1].Fuselage needs at least three sections"},
      {"/aircraft/2/Wing/Sweep", 80, "aircraft[2].Wing.Sweep must be between -10 and 70"},
      {"/aircraft/2/Wing/Span", 3, "aircraft[2].Wing.Span is not a known field"},
      {"/aircraft/5/Windows/To", 0.05, "aircraft[5].Windows.To must not be before From"},
      {"/aircraft/5/Windscreen/Top", 0.3, "aircraft[5].Windscreen.Bottom must not be above Top"},
      {"/aircraft/9/Blades", 9, "aircraft[9].Blades must be between 2 and 6"},
      {"/aircraft/9/Livery", std::nullopt, "aircraft[9].Livery is missing"},
      {"/aircraft/9/Winglet", 0.5, ""},
  };
  // The edited text is parsed straight from memory; the name is passed along for use in messages.
  ExpectEdits("models.json", edits,
              [](const std::string& t, const std::string& n) { return ParseAircraftModels(t, n, 12); });
}

}  // namespace
}  // namespace tv
