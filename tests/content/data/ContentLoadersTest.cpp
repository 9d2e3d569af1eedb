/*
 * Checks the loaders for the roster, levels, airports, settings and sounds against the real
 * content files and against damaged copies of them. The real files must load, and their values
 * must match a separate reading of the same JSON. The validation tests then change one thing in a
 * valid text and compare the error, which has to name the file and the path of the field. Results
 * come back as a value with an error text, and several tests also check that a refused file leaves
 * the value empty. The level tests need the airports loaded first, because levels refer to them by
 * number.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "content/data/ContentLoaders.h"
#include "content/data/ContentReader.h"
#include "content/data/ContentTestSupport.h"
#include "content/data/LevelContentLoader.h"
#include "content/data/SoundContent.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace tv {
namespace {

using nlohmann::json;
using test::ContentDir;
using test::Edit;
using test::ExpectEdits;
using test::ReadContentFile;

TEST(ContentFiles, TheRealContentLoadsWithoutError) {
  auto roster = LoadRoster(ContentDir() / "roster.json");
  EXPECT_TRUE(roster.Ok()) << roster.Error;
  EXPECT_EQ(roster.Value.Planes.size(), 12u);
  auto levels = LoadLevelCatalogue(ContentDir() / "levels.json");
  EXPECT_TRUE(levels.Ok()) << levels.Error;
  // The catalogue is put together from more than levels.json: the airports beside it are loaded as
  // well, which is why the list of airports is checked here too.
  EXPECT_EQ(levels.Value.Levels.size(), 45u);
  EXPECT_EQ(levels.Value.PageNames.size(), 11u);
  EXPECT_FALSE(levels.Value.Airports.empty());
  auto settings = LoadSettings(ContentDir() / "settings.json");
  EXPECT_TRUE(settings.Ok()) << settings.Error;
  EXPECT_EQ(settings.Value.Save.EncryptionKey.size(), 14u);
}

TEST(ContentFiles, ValuesArriveInTheRightFields) {
  auto roster = LoadRoster(ContentDir() / "roster.json");
  ASSERT_TRUE(roster.Ok()) << roster.Error;
  // The same file is read a second time as plain JSON, without the loader. A loader that puts a
  // value into the wrong field then disagrees with it, and edits to the content need no change
  // here.
  json doc = json::parse(ReadContentFile("roster.json"));
  for (size_t i = 0; i < roster.Value.Planes.size(); ++i) {
    const PlaneInternalData& p = roster.Value.Planes[i];
    const json& j = doc["planes"][i];
    EXPECT_EQ(p.PlaneName, j["PlaneName"].get<std::string>());
    EXPECT_EQ(p.Price, j["Price"].get<int>());
    EXPECT_EQ(p.Seats, j["Seats"].get<int>());
    EXPECT_EQ(p.IsSeaPlane, j["IsSeaPlane"].get<bool>());
    // The loaded value is turned back into its name, so the check covers the reading of the text
    // and the name table together.
    EXPECT_EQ(PlaneInternalData::CockpitName(p.CockpitRef), j["CockpitRef"].get<std::string>());
    // The comparison runs over the record's own field table, so a field added there is checked
    // without touching this test. A field missing from the table would be passed over here; the
    // next test guards the table itself.
    for (const auto& f : PlaneConfig::Fields())
      EXPECT_FLOAT_EQ(p.PlaneSettings.*f.Member, j["PlaneSettings"][std::string(f.Name)].get<float>())
          << "aircraft " << i << " " << f.Name;
  }
  for (const auto& f : GlobalPlaneConfig::Fields())
    EXPECT_FLOAT_EQ(roster.Value.GlobalSettings.*f.Member, doc["GlobalPlaneConfig"][std::string(f.Name)].get<float>());

  auto levels = LoadLevelCatalogue(ContentDir() / "levels.json");
  ASSERT_TRUE(levels.Ok()) << levels.Error;
  // Level 11 is an airport-hopping level, so it exercises a list of destinations as well as the
  // single fields.
  const LevelData& l11 = levels.Value.Levels[11];
  json ldoc = json::parse(ReadContentFile("levels.json"));
  const json& j11 = ldoc["levels"][11];
  EXPECT_EQ(l11.LevelName, j11["LevelName"].get<std::string>());
  ASSERT_EQ(l11.DestinationAirport.size(), j11["DestinationAirport"].size());
  for (size_t i = 0; i < l11.DestinationAirport.size(); ++i) {
    EXPECT_EQ(l11.DestinationAirport[i].AirportID, j11["DestinationAirport"][i]["Airport"].get<int>());
    // Runway may be left out of the JSON, and then means runway 0; the default in value() mirrors
    // that rule.
    EXPECT_EQ(l11.DestinationAirport[i].RunwayIndex, j11["DestinationAirport"][i].value("Runway", 0));
  }
  EXPECT_EQ(LevelEnums::Name(l11.Weather), j11["Weather"].get<std::string>());
  EXPECT_EQ(LevelEnums::Name(l11.DepartureTime), j11["DepartureTime"].get<std::string>());
}

// The list below is a second copy of the table, kept by hand. Adding, renaming or reordering a
// field, or changing its default, has to be repeated here, or the test fails.
TEST(PlaneConfigRecord, ANewRecordHoldsTheDefaultsAndTheFieldTableCoversEveryField) {
  // name, default, in declaration order
  const std::pair<const char*, float> expected[] = {
      {"UpliftFactor", 1},
      {"AccelerationSpeed", 0.05f},
      {"MaxSpeed", 30000},
      {"ForwardForce", 700},
      {"GroundAngVeloNoControlDecay", 0.84f},
      {"GroundVeloNoControlDecay", 0.96f},
      {"FlightAngVeloNoControlDecay", 0.9f},
      {"FlightVeloNoControlDecay", 0.96f},
      {"GroundAngVeloControlDecay", 0.8f},
      {"GroundVeloControlDecay", 0.94f},
      {"FlightAngVeloControlDecay", 0.8f},
      {"FlightVeloControlDecay", 0.95f},
      {"AccelerometerYawSpeed", 0.3f},
      {"AccelerometerRollSpeed", 0.15f},
      {"AccelerometerPitchSpeed", 0.15f},
      {"ButtonYawSpeed", 0.3f},
      {"ButtonRollSpeed", 0.03f},
      {"ButtonPitchSpeed", 0.2f},
      {"MaxPitchAngle", 35},
      {"MaxRoll", 25},
      {"RollResetSpeedMultiplier", 1},
      {"YawResetSpeedMultiplier", 1},
      {"AccelSpeedUpMaxGrounded", 1},
      {"AccelSpeedUpMax", 1},
      {"AccelSlowDownMaxGrounded", 3},
      {"AccelSlowDownMax", 0.5f},
      {"AccelSpeedUpMidHighGrounded", 0.8f},
      {"AccelSpeedUpMidHigh", 1},
      {"AccelSlowDownMidHighGrounded", 4},
      {"AccelSlowDownMidHigh", 1},
      {"AccelSpeedUpMidLowGrounded", 0.8f},
      {"AccelSpeedUpMidLow", 1},
      {"AccelSlowDownMidLowGrounded", 5},
      {"AccelSlowDownMidLow", 2},
      {"AccelSpeedUpMinGrounded", 0.8f},
      {"AccelSpeedUpMin", 1},
      {"AccelSlowDownMinGrounded", 6.5f},
      {"AccelSlowDownMin", 2.5f},
      {"AccelSpeedUpReverseGrounded", 4},
      {"AccelSlowDownReverseGrounded", 50},
  };
  // These defaults are not a loadable aircraft: MaxSpeed starts at 30000, while ParseRoster
  // accepts 50 to 600. A field missing from the file is an error there, so a default cannot slip
  // into a loaded plane.
  PlaneConfig c;
  const auto& fields = PlaneConfig::Fields();
  // Stops the test when the lengths differ, since the loop uses one index for both lists and would
  // run past the end of the shorter one.
  ASSERT_EQ(fields.size(), std::size(expected));
  std::set<const float*> members;
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].Name, expected[i].first) << i;
    EXPECT_FLOAT_EQ(c.*fields[i].Member, expected[i].second) << expected[i].first;
    // Collects the address of each member. If two of the 40 entries pointed at the same member,
    // the set would hold 39 addresses and the size check below would fail, even if both defaults
    // happened to be equal.
    members.insert(&(c.*fields[i].Member));
  }
  EXPECT_EQ(members.size(), fields.size()) << "two names share one member";

  GlobalPlaneConfig g;
  EXPECT_FLOAT_EQ(g.GroundHitForceForGroundCrash, 10000);
  EXPECT_FLOAT_EQ(g.MinLimitAltitude, 2000);
  EXPECT_FLOAT_EQ(g.MaxLimitAltitude, 10000);
  EXPECT_FLOAT_EQ(g.AlertCooldownTime, 5);
  EXPECT_FLOAT_EQ(g.PitchAutoResetSpeed, 1);
  EXPECT_FLOAT_EQ(g.RollAutoResetSpeed, 1);
  std::set<std::string_view> gnames;
  for (const auto& f : GlobalPlaneConfig::Fields()) gnames.insert(f.Name);
  // A name entered twice would be stored once in the set, which makes it smaller than FieldCount.
  EXPECT_EQ(gnames.size(), GlobalPlaneConfig::FieldCount);
}

// One edit of a valid document: set a value at a JSON pointer, or remove it (value empty).
TEST(ContentValidation, BrokenRosterFieldsAreNamedWithTheirPath) {
  // An empty message means the edit must be accepted. The thrust rule works out as 24 x 30000 x
  // 0.0004 = 288, while MaxSpeed 140 allows 105 to 175. Dividing those by 0.0096 gives 10937.5 and
  // 18229.2, printed as the whole numbers inside that range. A force of 18000 gives 172.8 and
  // passes. Two kinds of refusal are kept apart: 3e38 still fits a float and breaks the field's
  // range, while 1e300 does not fit and is reported as out of range, as is a Price of 3000000000,
  // too big for a 32-bit int.
  const std::vector<Edit> edits = {
      {"/planes/3/PlaneSettings/MaxSpeed", 0, "planes[3].PlaneSettings.MaxSpeed must be between 50 and 600"},
      {"/planes/3/PlaneSettings/MaxSpeed", -150, "planes[3].PlaneSettings.MaxSpeed must be between 50 and 600"},
      {"/planes/3/PlaneSettings/MaxSpeed", 1e38, "planes[3].PlaneSettings.MaxSpeed must be between 50 and 600"},
      {"/planes/0/PlaneSettings/ForwardForce", 3e38, "planes[0].PlaneSettings.ForwardForce must be > 0 and <= 80000"},
      {"/planes/0/PlaneSettings/ButtonPitchSpeed", 1e38,
       "planes[0].PlaneSettings.ButtonPitchSpeed must be > 0 and <= 2"},
      {"/planes/0/PlaneSettings/FlightVeloControlDecay", 1.01,
       "planes[0].PlaneSettings.FlightVeloControlDecay must be > 0 and <= 1"},
      {"/planes/0/PlaneSettings/MaxPitchAngle", 15, "planes[0].PlaneSettings.MaxPitchAngle must be > 20 and < 90"},
      // Thrust against the speed it must settle at (MaxSpeed 140 wants 10920..18200).
      {"/planes/0/PlaneSettings/ForwardForce", 30000,
       "planes[0].PlaneSettings.ForwardForce gives a top speed of 288.0 (24 x ForwardForce x 0.02^2), which must lie "
       "within 25 % of MaxSpeed (140): ForwardForce between 10938 and 18229"},
      {"/planes/0/PlaneSettings/ForwardForce", 18000, ""},
      {"/planes/0/PlaneSettings/MaxSpeed", 400, "planes[0].PlaneSettings.ForwardForce gives a top speed of"},
      {"/GlobalPlaneConfig/MinLimitAltitude", 20000,
       "GlobalPlaneConfig.MinLimitAltitude must not be above MaxLimitAltitude (10000)"},
      {"/GlobalPlaneConfig/GroundHitForceForGroundCrash", 1e9,
       "GlobalPlaneConfig.GroundHitForceForGroundCrash must be > 0 and <= 0.05"},
      {"/planes/0/PlaneSettings/ForwardForce", 1e300, "planes[0].PlaneSettings.ForwardForce is out of range"},
      {"/planes/0/PlaneSettings/UpliftFactor", 1.2, "planes[0].PlaneSettings.UpliftFactor must be > 0 and <= 1"},
      {"/planes/0/PlaneSettings/MaxRoll", 90, "planes[0].PlaneSettings.MaxRoll must be > 0 and < 90"},
      {"/planes/0/PlaneSettings/AccelSlowDownMin", 0, "planes[0].PlaneSettings.AccelSlowDownMin must be > 0"},
      {"/planes/0/PlaneSettings/ButtonRollSpeed", "fast", "planes[0].PlaneSettings.ButtonRollSpeed must be a number"},
      {"/planes/0/PlaneSettings/GroundVeloNoControlDecay", std::nullopt,
       "planes[0].PlaneSettings.GroundVeloNoControlDecay is missing"},
      {"/planes/0/PlaneSettings/MaxSped", 140, "planes[0].PlaneSettings.MaxSped is not a known field"},
      {"/planes/2/Price", -5, "planes[2].Price must be >= 0"},
      {"/planes/3/Price", 3000000000LL, "planes[3].Price is out of range"},
      {"/planes/1/Seats", 2.5, "planes[1].Seats must be a whole number"},
      {"/planes/1/Seats", "many", "planes[1].Seats must be a whole number"},
      {"/planes/4/Speed", 1.5, "planes[4].Speed must be between 0 and 1"},
      {"/planes/9/TotalEngines", 0, "planes[9].TotalEngines must be between 1 and 8"},
      {"/planes/5/PlaneName", std::nullopt, "planes[5].PlaneName is missing"},
      {"/planes/5/PlaneName", "", "planes[5].PlaneName must not be empty"},
      {"/planes/0/IsSeaPlane", 1, "planes[0].IsSeaPlane must be true or false"},
      {"/planes/0/CockpitRef", "Jumbo", "planes[0].CockpitRef must be one of"},
      {"/planes/0/Colour", "red", "planes[0].Colour is not a known field"},
      {"/planes/6/ID", 7, "planes[6].ID must be 6"},
      {"/planes/7", json::array(), "planes[7] must be an object"},
      {"/planes/11", std::nullopt, "planes must hold exactly 12 aircraft (found 11)"},
      {"/planes/12", json::parse(ReadContentFile("roster.json"))["planes"][0],
       "planes must hold exactly 12 aircraft (found 13)"},
      {"/planes", json::object(), "planes must be a list"},
      {"/GlobalPlaneConfig/AlertCooldownTime", std::nullopt, "GlobalPlaneConfig.AlertCooldownTime is missing"},
      {"/GlobalPlaneConfig/GroundHitForceForGroundCrash", 0,
       "GlobalPlaneConfig.GroundHitForceForGroundCrash must be > 0"},
      // Aircraft 0 may leave its lock texts empty; others may carry any text.
      {"/planes/1/ShortRewardLockMessage", "", ""},
  };
  // The texts in the list may be shortened, as in "must be one of", so they need not be the whole
  // error.
  ExpectEdits("roster.json", edits, [](const std::string& t, const std::string& n) { return ParseRoster(t, n); });
}

TEST(ContentValidation, EveryTuningFieldHasBothEndsBounded) {
  // A field added to the records without a range would load 1e30 and fly to absurd speeds.
  const json roster = json::parse(ReadContentFile("roster.json"));
  // Starts from a fresh copy of the valid roster each time, so the edited value is the only thing
  // that can be refused.
  auto refuses = [&](const std::string& pointer, const std::string& name, double value) {
    json doc = roster;
    doc[json::json_pointer(pointer)] = value;
    auto r = ParseRoster(doc.dump(), "roster.json");
    // The search is for the field name followed by "must be", the wording of a range error. 1e30
    // fits a float, so the "is out of range" message for numbers that cannot be stored does not
    // apply, and a field without a range shows up as a missing message.
    EXPECT_NE(r.Error.find(name + " must be"), std::string::npos) << name << " = " << value << ": " << r.Error;
  };
  for (const auto& f : PlaneConfig::Fields())
    for (double v : {1e30, -1e30}) refuses("/planes/5/PlaneSettings/" + std::string(f.Name), std::string(f.Name), v);
  for (const auto& f : GlobalPlaneConfig::Fields())
    for (double v : {1e30, -1e30}) refuses("/GlobalPlaneConfig/" + std::string(f.Name), std::string(f.Name), v);
}

TEST(ContentValidation, BrokenLevelFieldsAreNamedWithTheirPath) {
  // The real airports serve as the reference for the level checks: airport 99 and runway 3 of
  // airport 4 are refused because this list does not hold them.
  auto airports = LoadAirports(ContentDir() / "airports.json");
  ASSERT_TRUE(airports.Ok()) << airports.Error;
  // Four well-formed entries that all name airport 2. The airport exists, so what is refused
  // further down is the list as a route for a hopping level, not one of its entries.
  const json hop = json::parse(R"([{"Airport": 2}, {"Airport": 2}, {"Airport": 2}, {"Airport": 2}])");
  // Several edits are paired to show that a rule depends on the kind of level: an empty
  // destination list is refused for level 5 but accepted for level 4, the free flight. Entries
  // with an empty message guard against rules that are too strict.
  const std::vector<Edit> edits = {
      {"/levels/44", std::nullopt, "levels must hold exactly 45 levels (found 44)"},
      {"/levels/10/ID", 9, "levels[10].ID must be 10"},
      {"/levels/19/SpawnAirports", json::array(), ""},  // a level may start in the air only
      {"/levels/5/DestinationAirport", json::array(), "levels[5].DestinationAirport must hold at least one airport"},
      {"/levels/4/DestinationAirport", json::array(), ""},  // a free flight needs no destination
      {"/levels/5/SpawnAirports/0/Airport", 99,
       "levels[5].SpawnAirports[0].Airport names airport 99, which airports.json does not hold"},
      {"/levels/5/SpawnAirports/0/Runway", 3, "levels[5].SpawnAirports[0].Runway names runway 3 of airport 4"},
      {"/levels/2/SpawnAirports/0/RunwayLightColor", json::array({1, 2, 0}),
       "levels[2].SpawnAirports[0].RunwayLightColor[1] must be between 0 and 1"},
      {"/levels/2/SpawnAirports/0/RunwayMode", "Blink", "levels[2].SpawnAirports[0].RunwayMode must be one of"},
      {"/levels/2/SpawnAirports/0/RunwayMode", "Reverse", ""},
      {"/levels/11/DestinationAirport", hop, "levels[11].DestinationAirport of an airport-hopping level"},
      {"/levels/39/DestinationAirport/1", std::nullopt, ""},
      {"/levels/7/Weather", "Foggy", "levels[7].Weather must be one of"},
      {"/levels/7/DepartureTime", 2, "levels[7].DepartureTime must be a text"},
      {"/levels/8/FreeFlightReqStars", 200, "levels[8].FreeFlightReqStars must be between 0 and 102"},
      {"/levels/2/BaseReward", -1, "levels[2].BaseReward must be >= 0"},
      {"/levels/2/FuelValue", -0.5, "levels[2].FuelValue must be between 0 and 2"},
      {"/levels/3/BriefMessage", "", "levels[3].BriefMessage must not be empty"},
      {"/levels/3/LevelName", std::nullopt, "levels[3].LevelName is missing"},
      {"/PageNames/10", std::nullopt, "PageNames must hold one name per page: 11 (found 10)"},
      {"/PageNames/3", 3, "PageNames[3] must be a text"},
      {"/LevelsPerPage", 0, "LevelsPerPage must be between 1 and 45"},
      {"/PositivePhrases", json::array({"好!"}), "PositivePhrases must hold 8 to 12 phrases (found 1)"},
      {"/PositivePhrases/2", "", "PositivePhrases[2] must not be empty"},
      {"/WaypointMaterials/Active", std::nullopt, "WaypointMaterials.Active is missing"},
      {"/WaypointMaterials/Collected", json::array({0, 1.5, 0}),
       "WaypointMaterials.Collected[1] must be between 0 and 1"},
  };
  // The parser takes the airports as an argument, so no airports file is read for these edits, and
  // the lambda borrows the list loaded at the top of the test.
  ExpectEdits("levels.json", edits, [&](const std::string& t, const std::string& n) {
    return ParseLevelCatalogue(t, n, airports.Value.Airports);
  });
}

TEST(ContentValidation, BrokenAirportFieldsAreNamedWithTheirPath) {
  // Positions may reach 42000 either way, so the island is 84000 across and a runway 90000 long
  // cannot fit wherever it lies. The height limit is tested on both sides: 1800 is accepted and
  // 1801 refused. Heading stops short of 360 because that is the same direction as 0, so each
  // direction has one spelling.
  const std::vector<Edit> edits = {
      {"/airports/2/Runways/0/Length", 90000, "airports[2].Runways[0].Length lies outside the island"},
      {"/airports/2/Runways/0/Length", 0, "airports[2].Runways[0].Length must be > 0"},
      {"/airports/2/Position", json::array({50000, 0, 0}), "airports[2].Position[0] must be between -42000 and 42000"},
      {"/airports/2/Position/2", -42001, "airports[2].Position[2] must be between -42000 and 42000"},
      // Heights far outside the terrain's gave a heightfield with no valid grid.
      {"/airports/2/Runways/0/Position/1", 1e38, "airports[2].Runways[0].Position[1] must be between -80 and 1800"},
      {"/airports/2/Runways/0/Position/1", 1e9, "airports[2].Runways[0].Position[1] must be between -80 and 1800"},
      {"/airports/2/Runways/0/Position/1", -1e6, "airports[2].Runways[0].Position[1] must be between -80 and 1800"},
      {"/airports/2/Position/1", 1801, "airports[2].Position[1] must be between -80 and 1800"},
      {"/airports/2/Runways/0/Position/0", 42100,
       "airports[2].Runways[0].Position[0] must be between -42000 and 42000"},
      {"/airports/2/Position/1", 1800, ""},
      {"/airports/2/Runways/0/Lamps", 15, "airports[2].Runways[0].Lamps must be between 16 and 24"},
      {"/airports/2/Runways/0/Lamps", std::nullopt, "airports[2].Runways[0].Lamps is missing"},
      {"/airports/2/Region", 3, "airports[2].Region must be between 0 and 2"},
      {"/Regions", json::array(), "Regions must name at least one region"},
      {"/Regions/1", "", "Regions[1] must not be empty"},
      {"/airports/2/Position", json::array({1, 2}), "airports[2].Position must be a list of three numbers"},
      {"/airports/1/Runways", json::array(), "airports[1].Runways must hold at least one runway"},
      {"/airports/1/Runways/0/Heading", 360, "airports[1].Runways[0].Heading must be >= 0 and < 360"},
      {"/airports/1/Name", std::nullopt, "airports[1].Name is missing"},
      {"/airports/3/ID", 4, "airports[3].ID must be 3"},
  };
  ExpectEdits("airports.json", edits, [](const std::string& t, const std::string& n) { return ParseAirports(t, n); });
}

TEST(ContentValidation, FilesThatAreNotJsonOrMissingAreReportedNotThrown) {
  auto r = ParseRoster("{\"planes\": [", "content/roster.json");
  // rfind with position 0 asks whether the error starts with this text. What follows is the JSON
  // library's own wording, which the test leaves open.
  EXPECT_EQ(r.Error.rfind("content/roster.json: not valid JSON", 0), 0u) << r.Error;
  EXPECT_TRUE(r.Value.Planes.empty());
  EXPECT_EQ(ParseRoster("[]", "roster.json").Error, "roster.json: the file must be an object");
  // The empty airport list does no harm, because the text fails as JSON before a level is looked
  // at.
  EXPECT_EQ(ParseLevelCatalogue("", "levels.json", {}).Error.rfind("levels.json: not valid JSON", 0), 0u);

  // Every cut of a real file is an error, never a crash or a partial roster.
  const std::string full = ReadContentFile("roster.json");
  // The first cut is at 0, an empty text, and the next ones are 97 bytes apart. The last two
  // positions are left out because a file that lacks only its final newline is still complete JSON
  // and would load.
  for (size_t cut = 0; cut + 2 < full.size(); cut += 97) {
    auto t = ParseRoster(std::string_view(full).substr(0, cut), "roster.json");
    EXPECT_FALSE(t.Ok()) << cut;
    EXPECT_TRUE(t.Value.Planes.empty()) << cut;
  }

  auto missing = LoadRoster("no-such-folder/roster.json");
  // The path appears in the error just as it was passed in, and a missing file is reported like a
  // broken one, through Error.
  EXPECT_EQ(missing.Error, "no-such-folder/roster.json: cannot be opened");
  // The catalogue needs the airports beside it; their absence names that file.
  auto levels = LoadLevelCatalogue("no-such-folder/levels.json");
  EXPECT_EQ(levels.Error, "no-such-folder/airports.json: cannot be opened");
}

TEST(ContentValidation, AKeyGivenTwiceIsRefusedWithItsPath) {
  // The same key in sibling objects is fine; twice in one object, at any depth, is not.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"x": {"k": 1}, "y": {"k": 2}, "l": [{"k": 1}, {"k": 2}]})", ""},
      {R"({"k": 1, "k": 1})", "k is given twice"},
      {R"({"a": [1, {"b": 1}, [{"c": 1}, {"c": 1, "d": [], "c": 2}]]})", "a[2][1].c is given twice"},
      {R"({"a": {"b": {"c": 1}, "e": {"f": 1, "f": 1}}})", "a.e.f is given twice"},
      {R"([{"k": 1}, {"k": 2, "k": 3}])", "[1].k is given twice"},
  };
  for (const auto& [text, expected] : cases) {
    // Stays empty when ParseContent does not throw, so the accepted case is compared in the same
    // way as the refused ones.
    std::string error;
    try {
      ParseContent(text);
    } catch (const ContentError& e) { error = e.what(); }
    EXPECT_EQ(error, expected) << text;
  }

  // Every loader refuses it, naming the file: the last value no longer wins unseen.
  std::string roster = ReadContentFile("roster.json");
  // The text being replaced is 12 characters long, with quotes, colon and space. The first match
  // lies in planes[0], where 140 becomes 333 followed by a second MaxSpeed of 140. If the spacing
  // in the file ever changes, find gives npos and replace throws, so the test cannot pass without
  // having made its edit.
  roster.replace(roster.find("\"MaxSpeed\": "), 12, "\"MaxSpeed\": 333, \"MaxSpeed\": ");
  EXPECT_EQ(ParseRoster(roster, "content/roster.json").Error,
            "content/roster.json: planes[0].PlaneSettings.MaxSpeed is given twice");
  // The second value here would be refused for its length too. The error about the doubled key
  // shows that duplicates are caught before values are judged.
  auto settings = ParseSettings(R"({"EncryptionKey": "Qm7&Hx2@Lw\u00e5p#9", "EncryptionKey": "x"})", "settings.json");
  EXPECT_EQ(settings.Error, "settings.json: EncryptionKey is given twice");

  const auto airports = LoadAirports(ContentDir() / "airports.json");
  ASSERT_TRUE(airports.Ok()) << airports.Error;
  std::string level = ReadContentFile("levels/lev_0.json");
  // The same trick with the 10 characters of the Height key. The first one in the file belongs to
  // the first collectable, which gives the path in the message.
  level.replace(level.find("\"Height\": "), 10, "\"Height\": 1, \"Height\": ");
  EXPECT_EQ(ParseLevelContent(level, "lev_0.json", airports.Value.Airports).Error,
            "lev_0.json: Collectables[0].Position.Height is given twice");

  // The sound recipes are a folder of files: a copy with one key doubled.
  const auto sounds = std::filesystem::temp_directory_path() / ("tv-sounds-" + std::to_string(::getpid()));
  // The process id in the folder's name keeps test runs side by side apart. Anything left under
  // that name has to go first, because copy without options fails on a file that already exists.
  std::filesystem::remove_all(sounds);
  std::filesystem::copy(ContentDir() / "sounds", sounds);
  std::string clips = ReadContentFile("sounds/clips.json");
  clips.replace(clips.find("\"Seed\": "), 8, "\"Seed\": 1, \"Seed\": ");
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the loader opens it on the next line.
  std::ofstream(sounds / "clips.json", std::ios::binary | std::ios::trunc) << clips;
  const std::string soundError = LoadSoundRecipes(sounds).Error;
  // The message has been copied out by now, so the folder is removed before the check and does not
  // stay behind when the check fails.
  std::filesystem::remove_all(sounds);
  EXPECT_NE(soundError.find("clips.json: Clips[0].Seed is given twice"), std::string::npos) << soundError;
}

TEST(ContentValidation, TextFromADamagedFileIsPrintedWithInvalidUtf8Escaped) {
  std::string roster = ReadContentFile("roster.json");
  const std::string cockpit = "\"CockpitRef\": \"";
  // The bytes FF and FE cannot occur in UTF-8. They go right after the opening quote of the first
  // CockpitRef, so the JSON reader stops on the first of them and quotes what it has read so far.
  roster.insert(roster.find(cockpit) + cockpit.size(), "\xff\xfe");
  const std::string error = ParseRoster(roster, "roster.json").Error;
  // The doubled backslash makes this the four visible characters \xFF, not the raw byte. The raw
  // byte in the message would make the error itself invalid, which the decoding below checks.
  EXPECT_NE(error.find("last read: '\"\\xFF'"), std::string::npos) << error;
  std::u32string decoded;
  EXPECT_TRUE(Format::DecodeUtf8(error, decoded)) << "the error itself must be valid UTF-8";
}

TEST(ContentSettingsTable, FlatValuesLoadAndAnythingElseIsRejected) {
  auto s = ParseSettings(
      R"({"EncryptionKey": "Qm7&Hx2@Lw\u00e5p#9", "Count": 3, "Scale": 1.5, "On": true, "Url": "x"})", "settings.json");
  ASSERT_TRUE(s.Ok()) << s.Error;
  // One of the 14 characters lies outside ASCII and takes two bytes in UTF-8. A size of 14 and not
  // 15 shows that the key is held with one unit per character.
  EXPECT_EQ(s.Value.Save.EncryptionKey.size(), 14u);
  EXPECT_EQ(s.Value.GetString("Url", ""), "x");
  EXPECT_EQ(s.Value.GetInt("Count", 0), 3);
  EXPECT_DOUBLE_EQ(s.Value.GetFloat("Scale", 0), 1.5);
  EXPECT_DOUBLE_EQ(s.Value.GetFloat("Count", 0), 3.0);  // a whole number serves as a decimal
  EXPECT_TRUE(s.Value.GetBool("On", false));
  EXPECT_EQ(s.Value.GetString("Missing", "fallback"), "fallback");
  {
    // Captures the log while the wrong getter is used. Scale is 1.5, so GetInt neither cuts it to
    // 1 nor fails: it returns the fallback 7 and leaves a warning naming the setting.
    Log::Capture cap;
    EXPECT_EQ(s.Value.GetInt("Scale", 7), 7);
    EXPECT_TRUE(cap.Contains(LogType::Warning, "Setting \"Scale\" is not a whole number"));
  }
  // The key lives only in its own record, so no lookup by name can print it.
  EXPECT_FALSE(s.Value.Has("EncryptionKey"));

  // The first three texts carry a valid key, so only the value of A can be at fault. The last two
  // have 13 letters and one more character, which makes the length right: the first of those
  // characters lies beyond Latin-1, the second is a control character and not printable.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"EncryptionKey": "Qm7&Hx2@Lw\u00e5p#9", "A": {"b": 1}})",
       "settings.json: A must be a text, a number or true/false"},
      {R"({"EncryptionKey": "Qm7&Hx2@Lw\u00e5p#9", "A": [1]})",
       "settings.json: A must be a text, a number or true/false"},
      {R"({"EncryptionKey": "Qm7&Hx2@Lw\u00e5p#9", "A": null})",
       "settings.json: A must be a text, a number or true/false"},
      {R"([1, 2])", "settings.json: the file must be an object of settings"},
      {R"({)", "settings.json: not valid JSON"},
      {R"({"MoreGamesURL": ""})", "settings.json: EncryptionKey is missing"},
      {R"({"EncryptionKey": 5})", "settings.json: EncryptionKey must be a text"},
      {R"({"EncryptionKey": "short"})", "settings.json: EncryptionKey must be 14 printable Latin-1 characters"},
      {R"({"EncryptionKey": "ABCDEFGHIJKLM\u4e2d"})",
       "settings.json: EncryptionKey must be 14 printable Latin-1 characters"},
      {R"({"EncryptionKey": "ABCDEFGHIJKLM\u0001"})",
       "settings.json: EncryptionKey must be 14 printable Latin-1 characters"},
  };
  for (const auto& [text, expected] : bad) {
    auto r = ParseSettings(text, "settings.json");
    // Compares the start only, since the JSON error goes on with the library's details.
    EXPECT_EQ(r.Error.rfind(expected, 0), 0u) << text << ": " << r.Error;
    // A refused file must not hand over the settings read before the fault.
    EXPECT_TRUE(r.Value.Values.empty());
  }
}

}  // namespace
}  // namespace tv
