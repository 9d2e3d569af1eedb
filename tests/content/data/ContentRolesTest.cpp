// The roles other subsystems rely on: a wrong edit of the content files fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content/data/ContentLoaders.h"
#include "content/data/ContentTestSupport.h"

namespace tv {
namespace {

// GoogleTest builds a new fixture for each test, so both content files are parsed afresh every
// time and no test can disturb another's data. An aircraft, level or airport id serves directly as
// a position in its list, which makes the order of entries in the files part of what is checked.
class ContentRoles : public ::testing::Test {
 protected:
  // A failed ASSERT here is fatal, so GoogleTest skips the test body and the lookups below never
  // index into lists that failed to load.
  void SetUp() override {
    auto r = LoadRoster(test::ContentDir() / "roster.json");
    ASSERT_TRUE(r.Ok()) << r.Error;
    roster_ = r.Value;
    auto l = LoadLevelCatalogue(test::ContentDir() / "levels.json");
    ASSERT_TRUE(l.Ok()) << l.Error;
    catalogue_ = l.Value;
  }
  // The index is unchecked, and a negative id would turn into a huge size_t, so callers pass only
  // ids that exist in the roster.
  const PlaneInternalData& Plane(int id) const { return roster_.Planes[static_cast<size_t>(id)]; }
  const LevelData& Level(int id) const { return catalogue_.Levels[static_cast<size_t>(id)]; }
  // Resolves in two steps: AirportID picks the airport from the catalogue, then RunwayIndex picks
  // a runway within that airport's own list.
  const RunwaySiteData& Runway(const AirportData& a) const {
    return catalogue_.Airports[static_cast<size_t>(a.AirportID)].Runways[static_cast<size_t>(a.RunwayIndex)];
  }
  // The predicate is a plain function pointer, so only lambdas without captures can be passed.
  // Comparing the returned set for equality catches an aircraft that lost a flag as well as one
  // that gained it.
  static std::set<int> Where(const RosterContent& r, bool (*pred)(const PlaneInternalData&)) {
    std::set<int> ids;
    for (size_t i = 0; i < r.Planes.size(); ++i)
      if (pred(r.Planes[i])) ids.insert(static_cast<int>(i));
    return ids;
  }

  RosterContent roster_;
  LevelCatalogue catalogue_;
};

TEST_F(ContentRoles, AircraftFlagsAndCapacities) {
  EXPECT_EQ(Where(roster_, [](const PlaneInternalData& p) { return p.IsSeaPlane; }), (std::set<int>{2, 7}));
  EXPECT_EQ(Where(roster_, [](const PlaneInternalData& p) { return p.IsUnlockedViaRewardOnly; }),
            (std::set<int>{4, 5}));
  // Reward-only aircraft must show the reward text, not the page lock.
  EXPECT_EQ(Plane(4).MinRequiredLevel, 0);
  EXPECT_EQ(Plane(5).MinRequiredLevel, 0);
  EXPECT_GE(Plane(9).TotalEngines, 2) << "the cargo level teaches split throttles";
  EXPECT_EQ(Plane(0).TotalEngines, 1);
  EXPECT_EQ(Plane(11).TotalEngines, 1);
  for (int id : {6, 7, 9}) EXPECT_LE(Plane(id).Seats, 2) << id;
  EXPECT_FALSE(Plane(0).HasLandingGear);
  EXPECT_TRUE(Plane(7).HasLandingGear) << "the amphibian retracts its gear";
  // Starts at 1, so aircraft 0 may leave both lock messages empty.
  for (int id = 1; id < 12; ++id) {
    EXPECT_FALSE(Plane(id).UnlockViaRewardLockMessage.empty()) << id;
    EXPECT_FALSE(Plane(id).ShortRewardLockMessage.empty()) << id;
  }
  // Duplicate names collapse in a set: twelve aircraft with one shared icon would give eleven
  // entries and fail the size check.
  std::set<std::string> icons;
  for (const auto& p : roster_.Planes) icons.insert(p.IconSpriteName);
  EXPECT_EQ(icons.size(), roster_.Planes.size()) << "every aircraft has its own icon";
}

TEST_F(ContentRoles, EachMissionsAircraftIsForSaleByItsPageAndPricesRiseWithThePage) {
  // aircraft -> the page of the boss level that only it (or its pair) can fly
  const std::pair<int, int> needed[] = {{9, 0}, {7, 1}, {1, 2}, {2, 3}, {3, 4}, {11, 4}, {10, 6}, {6, 8}, {8, 8}};
  // MinRequiredLevel is compared with a zero-based page number, not with a level id. An aircraft
  // may open earlier than the page that needs it, but not later.
  for (auto [id, page] : needed) EXPECT_LE(Plane(id).MinRequiredLevel, page) << "aircraft " << id;
  for (const auto& p : roster_.Planes)
    EXPECT_LT(p.MinRequiredLevel, static_cast<int>(catalogue_.PageNames.size())) << p.PlaneName;

  for (int a = 1; a < 12; ++a)
    for (int b = 1; b < 12; ++b) {
      // Reward-only aircraft have page 0 whatever their price, so including them would distort the
      // comparison. Aircraft of the same page are not compared with each other, and equal prices
      // on different pages pass.
      if (Plane(a).IsUnlockedViaRewardOnly || Plane(b).IsUnlockedViaRewardOnly) continue;
      if (Plane(a).MinRequiredLevel < Plane(b).MinRequiredLevel) {
        EXPECT_LE(Plane(a).Price, Plane(b).Price) << "aircraft " << a << " opens earlier than " << b;
      }
    }
}

TEST_F(ContentRoles, TheCargoAircraftIsAffordableAfterTheFirstTwoLevels) {
  int earned = 0;
  // Counts the best result, three stars on both levels. With a base of 100 and 20 per star, one
  // level would bring 100 + 3 * 20 = 160.
  for (int id : {1, 2}) earned += Level(id).BaseReward + 3 * Level(id).RewardPerStar;
  EXPECT_GE(earned, Plane(9).Price);
  EXPECT_EQ(Plane(9).MinRequiredLevel, 0);
}

TEST_F(ContentRoles, TuningFollowsTheFlightModelsRelations) {
  // Membership selects the speed band: these ids must stay within 130 to 170, all others within
  // 250 to 330. A speed of 200 fails for either group.
  const std::set<int> props{0, 2, 7, 9, 11};
  for (int id = 0; id < 12; ++id) {
    SCOPED_TRACE(Plane(id).PlaneName);
    // ForwardForce and MaxSpeed have to be edited together, because their ratio must stay between
    // 99 and 109. At a MaxSpeed of 150 the force may lie between 14850 and 16350.
    const PlaneConfig& c = Plane(id).PlaneSettings;
    if (props.count(id)) {
      EXPECT_GE(c.MaxSpeed, 130);
      EXPECT_LE(c.MaxSpeed, 170);
    } else {
      EXPECT_GE(c.MaxSpeed, 250);
      EXPECT_LE(c.MaxSpeed, 330);
    }
    // Thrust that settles at MaxSpeed with the 0.02 s step.
    EXPECT_NEAR(c.ForwardForce / c.MaxSpeed, 104, 5);
    EXPECT_GE(c.UpliftFactor, 0.3f);
    EXPECT_LE(c.UpliftFactor, 0.45f);
    EXPECT_GE(c.AccelerationSpeed, 0.15f);
    EXPECT_LE(c.AccelerationSpeed, 0.4f);
  }
  const GlobalPlaneConfig& g = roster_.GlobalSettings;
  // A hard landing drops about 0.3 units in one frame; that must reach the crash threshold.
  EXPECT_LE(g.GroundHitForceForGroundCrash * 9.81f, 0.5f);
  EXPECT_GE(g.MaxLimitAltitude, 10000);
}

TEST_F(ContentRoles, PagesKeepLevel39PlayableAndTheLastPageLocked) {
  // Fatal because the value is the divisor in the lines that follow.
  ASSERT_EQ(catalogue_.LevelsPerPage, 4);
  // Integer division drops the remainder: 45 levels / 4 = 11 pages, with level 0 as the extra one
  // outside the pages.
  int pages = static_cast<int>(catalogue_.Levels.size()) / catalogue_.LevelsPerPage;
  EXPECT_EQ(pages, 11);
  // The last page is always locked; the final mission must sit on an earlier one.
  EXPECT_LT((39 - 1) / catalogue_.LevelsPerPage, pages - 1);
  // Ids on pages start at 1, hence the subtraction. Level 39 gives 38 / 4 = 9 and level 41 gives
  // 40 / 4 = 10, the last zero-based page.
  EXPECT_EQ((41 - 1) / catalogue_.LevelsPerPage, pages - 1);
}

TEST_F(ContentRoles, FreeFlightsOpenWithRisingReachableStarCounts) {
  // Starting at -1 lets the first free flight ask for as few as 0 stars, while each later one must
  // ask for strictly more than the one before.
  int previous = -1, starsSoFar = 0;
  for (int id = 1; id < 45; ++id) {
    bool free = id % 4 == 0;
    if (!free) {
      // Three missions precede each free flight, so its limit grows by 9 per page: 9 stars at
      // level 4, 18 at level 8 and 99 at level 44.
      starsSoFar += 3;
      EXPECT_GT(Level(id).BaseReward, 0) << id;
      EXPECT_FALSE(Level(id).DestinationAirport.empty()) << id;
      continue;
    }
    EXPECT_GT(Level(id).FreeFlightReqStars, previous) << id;
    EXPECT_LE(Level(id).FreeFlightReqStars, starsSoFar) << "level " << id << " asks for stars not yet earnable";
    EXPECT_EQ(Level(id).BaseReward, 0) << "free flights pay nothing";
    previous = Level(id).FreeFlightReqStars;
  }
  // Rewards grow from page to page.
  for (int page = 1; page < 11; ++page)
    EXPECT_GE(Level(page * 4 + 1).BaseReward, Level((page - 1) * 4 + 1).BaseReward) << page;
}

TEST_F(ContentRoles, HeavyAircraftMissionsUseLongRunways) {
  // Levels flown only by the jumbos: take-off and landing need at least 2000 units.
  for (int id : {11, 19, 31}) {
    // Every listed runway must qualify, not just one. An empty list passes, which matters for
    // level 19, as it has no spawn airports.
    for (const AirportData& a : Level(id).SpawnAirports) EXPECT_GE(Runway(a).Length, 2000) << id;
    for (const AirportData& a : Level(id).DestinationAirport) EXPECT_GE(Runway(a).Length, 2000) << id;
  }
  // The hopping levels offer runways at several airports (the draw needs another airport).
  for (int id : ContentRules::AirportHoppingLevels) {
    // Several destinations can be runways of the same airport, so distinct airports are counted
    // separately. Four entries spread over two airports are the least that passes.
    std::set<int> sites;
    for (const AirportData& a : Level(id).DestinationAirport) sites.insert(a.AirportID);
    EXPECT_GE(Level(id).DestinationAirport.size(), 4u);
    EXPECT_GE(sites.size(), 2u);
  }
}

TEST_F(ContentRoles, AirportsFitTheIsland) {
  EXPECT_GE(catalogue_.Airports.size(), 12u);
  EXPECT_GE(catalogue_.Regions.size(), 3u);
  // Filled from all levels before any airport is checked, since a single use as start or
  // destination anywhere is enough.
  std::set<int> used;
  for (const LevelData& l : catalogue_.Levels) {
    for (const AirportData& a : l.SpawnAirports) used.insert(a.AirportID);
    for (const AirportData& a : l.DestinationAirport) used.insert(a.AirportID);
  }
  for (const AirportSiteData& a : catalogue_.Airports) {
    SCOPED_TRACE(a.Name);
    EXPECT_GE(a.Runways.size(), 1u);
    EXPECT_LE(a.Runways.size(), 2u);
    for (const RunwaySiteData& r : a.Runways) {
      EXPECT_GE(r.Length, 1200);
      EXPECT_LE(r.Length, 4000);
    }
    EXPECT_TRUE(used.count(a.ID)) << "an airport no level uses";
  }
}

TEST_F(ContentRoles, TheCatalogueCoversEveryLookAndKeepsItsFixedRoutes) {
  // Ground distance only: the height difference in y is ignored, so offsets of 3000 in x and 4000
  // in z give 5000.
  auto distance = [&](int a, int b) {
    const Vector3 d =
        catalogue_.Airports[static_cast<size_t>(a)].Position - catalogue_.Airports[static_cast<size_t>(b)].Position;
    return std::hypot(d.x, d.z);
  };
  // These are exact values, so rebalancing a free flight in the levels file means changing its
  // pair here as well.
  const std::pair<int, int> stars[] = {{4, 3},   {8, 8},   {12, 14}, {16, 20}, {20, 26}, {24, 32},
                                       {28, 38}, {32, 44}, {36, 50}, {40, 56}, {44, 99}};
  for (auto [id, need] : stars) EXPECT_EQ(Level(id).FreeFlightReqStars, need) << id;

  // Collects the distinct values over all 45 levels. The sizes are compared after the loop, so
  // removing the only level with a given look fails there.
  std::set<int> times, weathers, modes;
  for (int id = 0; id < 45; ++id) {
    const LevelData& l = Level(id);
    SCOPED_TRACE("level " + std::to_string(id));
    times.insert(static_cast<int>(l.DepartureTime));
    weathers.insert(static_cast<int>(l.Weather));
    for (const auto* list : {&l.SpawnAirports, &l.DestinationAirport})
      for (const AirportData& a : *list) modes.insert(static_cast<int>(a.RunwayMode));
    if (id <= 8) {
      // Relies on the order of the enumerators: every state up to and including Cloudy counts as
      // calm.
      EXPECT_LE(static_cast<int>(l.Weather), static_cast<int>(LevelEnums::WeatherStates::Cloudy)) << "calm";
    }
    EXPECT_GE(l.FuelValue, 0.02f);
    EXPECT_LE(l.FuelValue, 0.3f);
    if (id >= 1 && id <= 40) {
      EXPECT_FALSE(l.BriefMessage.empty());
      EXPECT_FALSE(l.BriefMessageNoPassengerOverride.empty());
    }
    // A longer route takes longer on the briefing's clock.
    if (!l.SpawnAirports.empty() && !l.DestinationAirport.empty() && id != 11 && id != 39) {
      // Uses the first airport of each list. A route of 30000 units expects 0.02 + 0.28 * 0.5 =
      // 0.16, and from 60000 units on the value stays at 0.30.
      const float d = distance(l.SpawnAirports[0].AirportID, l.DestinationAirport[0].AirportID);
      EXPECT_NEAR(l.FuelValue, 0.02f + 0.28f * std::min(1.0f, d / 60000), 0.002f);
    }
  }
  EXPECT_EQ(times.size(), 5u);
  EXPECT_EQ(weathers.size(), 7u);
  EXPECT_EQ(modes.size(), 4u);

  EXPECT_GE(distance(Level(0).SpawnAirports[0].AirportID, Level(0).DestinationAirport[0].AirportID), 20000);
  EXPECT_EQ(Level(7).DestinationAirport[0].AirportID, 0) << "the fire fighters land at home";
  EXPECT_TRUE(Level(19).SpawnAirports.empty()) << "the engine fails in the air";
  // The hopping levels: destinations in two neighbouring regions.
  for (int id : ContentRules::AirportHoppingLevels) {
    std::set<int> regions;
    // Stays at this huge start value when all destinations share one region, which then also fails
    // the upper bound of 16000.
    float closest = 1e9f;
    for (const AirportData& a : Level(id).DestinationAirport) {
      regions.insert(catalogue_.Airports[static_cast<size_t>(a.AirportID)].Region);
      for (const AirportData& b : Level(id).DestinationAirport)
        if (catalogue_.Airports[static_cast<size_t>(a.AirportID)].Region !=
            catalogue_.Airports[static_cast<size_t>(b.AirportID)].Region)
          closest = std::min(closest, distance(a.AirportID, b.AirportID));
    }
    EXPECT_EQ(regions.size(), 2u) << id;
    EXPECT_GE(closest, 8000) << id;
    EXPECT_LE(closest, 16000) << id;
  }
}

}  // namespace
}  // namespace tv
