/*
 * Tests the playable levels' data against the baked terrain, the airports and the aircraft
 * figures, and returns what does not fit as a list of file, field and reason. Check turns away
 * input that lacks one of its four pointers and hands the rest to a Checker, whose Run walks the
 * level IDs upwards and gathers problems in out_. CheckLevel stops early when a level has no
 * content; otherwise it picks the tests by the kind of level: mission, free flight, airport
 * hopping or timed. Runway and Figures do the lookups for these tests and return null where the
 * data has nothing to offer.
 */
#include "content/scene/LevelChecks.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/island/TerrainBake.h"
#include "content/scene/GameScene.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "platform/core/Format.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"

namespace tv::LevelChecks {

namespace {
// Problems with a level's airport lists are filed under this file, those with its own content
// under its lev_ file.
const std::string kLevels = "content/levels.json";

std::string LevelFile(int id) { return "content/levels/lev_" + std::to_string(id) + ".json"; }
// Calls nest to spell a path: Item("levels", 3) + ".SpawnAirports", wrapped in Item again with 0,
// reads "levels[3].SpawnAirports[0]".
std::string Item(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }
std::string Units(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
// Distance over the ground: the height y is left out, so a climb adds nothing to a leg.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Keeps references into the inputs, so these and what they point to must outlive it.
class Checker {
 public:
  // Dereferences Content and Terrain at once, which is why Check tests the pointers first.
  explicit Checker(const Inputs& in) : in_(in), c_(*in.Content), terrain_(*in.Terrain) {}

  std::vector<Problem> Run() {
    const int playable = PlayableLevels();
    for (int id = 0; id < playable; ++id) CheckLevel(id);
    // Moves the list out and leaves missingFigures_ filled, so a Checker is good for one Run.
    return std::move(out_);
  }

 private:
  void Add(const std::string& file, const std::string& field, const std::string& what) {
    out_.push_back({file, field, what});
  }

  // The last page is never opened: its levels are announcements.
  int PlayableLevels() const {
    const int count = static_cast<int>(c_.Levels.size());
    // A page size below 1 counts as 1. With 40 levels and 4 a page, 40 - 4 = 36, so IDs 0 to 35
    // are checked.
    const int per = std::max(1, c_.LevelsPerPage);
    return std::max(1, count - per);
  }

  // The highest ground within `radius` of a point (the sea is 0).
  float GroundNear(const Vector3& p, float radius) const {
    // Starting from at least 0 keeps a sea bed below the surface from counting as extra clearance.
    float h = std::fmax(0.0f, terrain_.HeightAt(p.x, p.z));
    for (int i = 0; i < 8 && radius > 0; ++i) {
      // 0.7854 is a quarter of pi, so the eight samples go once round the circle, 45 degrees
      // apart. A radius of 0 leaves the centre's height alone.
      const float a = static_cast<float>(i) * 0.7854f;
      h = std::fmax(h, terrain_.HeightAt(p.x + std::cos(a) * radius, p.z + std::sin(a) * radius));
    }
    return h;
  }

  // Both indices come from level data, so the airport is range-checked before its runway list is
  // read, and the runway after that. Null means that the entry names no runway.
  const RunwaySiteData* Runway(const AirportData& a) const {
    if (a.AirportID < 0 || a.AirportID >= static_cast<int>(c_.Airports.size())) return nullptr;
    const AirportSiteData& site = c_.Airports[static_cast<size_t>(a.AirportID)];
    if (a.RunwayIndex < 0 || a.RunwayIndex >= static_cast<int>(site.Runways.size())) return nullptr;
    return &site.Runways[static_cast<size_t>(a.RunwayIndex)];
  }

  // IDs come out in ascending order, so ties in Runways and Slowest go to the lower ID.
  std::vector<int> Allowed(int level) const {
    std::vector<int> ids;
    for (int id = 0; id < in_.Planes->TotalPlanes; ++id)
      if (in_.Planes->IsPlaneUsable(level, id)) ids.push_back(id);
    return ids;
  }

  const FlightFigures* Figures(int plane) {
    // An entry without a top speed above 0 is treated like an absent one.
    if (plane >= 0 && plane < static_cast<int>(in_.Figures.size()) &&
        in_.Figures[static_cast<size_t>(plane)].TopSpeed > 0)
      return &in_.Figures[static_cast<size_t>(plane)];
    // Runways and Slowest ask for the same aircraft level after level. The insert succeeds once
    // per ID, so a missing aircraft is reported a single time.
    if (missingFigures_.insert(plane).second)
      Add("content/flight-figures.json", "Aircraft", "has no figures for aircraft " + std::to_string(plane));
    return nullptr;
  }

  void CheckLevel(int id) {
    const LevelData& level = c_.Levels[static_cast<size_t>(id)];
    // The two branches differ in type, so the result is a temporary optional; the const reference
    // keeps it alive until CheckLevel returns. A content list shorter than the level list yields
    // an empty one.
    const auto& own =
        c_.LevelContents.size() > static_cast<size_t>(id) ? c_.LevelContents[static_cast<size_t>(id)] : std::nullopt;
    if (!own) {
      Add(LevelFile(id), "", "is missing or cannot be read, so the level cannot be flown");
      return;
    }
    // Level 0 is held to the mission rules without asking the manager.
    const bool free = id > 0 && in_.Levels->IsLevelFreeFlight(id);
    Starts(id, level, *own, free);
    Runways(id, level);
    Heights(id, *own);
    if (!free) {
      Destinations(id, level);
      Goals(id);
      if (own->Collectables.empty()) Add(LevelFile(id), "Collectables", "has no bonus star");
    }
    // Hopping and timing are tested outside the mission branch, so they apply to a free flight as
    // well.
    if (LevelManager::IsAirportHoppingLevelID(id)) Hopping(id, level, *own);
    if (own->IsLevelTimed) Timer(id, level, *own);
  }

  // A mission without spawn airports must start in the air, well clear of the ground. Other levels
  // need at least one usable start: a runway that can be found, or a point close above the ground.
  void Starts(int id, const LevelData& level, const LevelContentData& own, bool free) {
    const std::string file = LevelFile(id);
    const bool airStart = level.SpawnAirports.empty();
    if (airStart && !free) {
      if (own.SpawnPoints.empty()) Add(file, "SpawnPoints", "a level without spawn airports needs a start in the air");
      for (size_t i = 0; i < own.SpawnPoints.size(); ++i) {
        const Vector3& p = own.SpawnPoints[i].Position;
        // A start at 1400 with ground of 500 nearby has 900 clear, less than 1000, and is
        // reported.
        const float clear = p.y - GroundNear(p, 500);
        if (clear < AirStartClear)
          Add(file, Item("SpawnPoints", i),
              "an air start " + Units(clear) + " above the ground, less than " + Units(AirStartClear));
      }
      return;
    }
    int usable = 0;
    for (const AirportData& a : level.SpawnAirports)
      if (Runway(a)) ++usable;
    for (size_t i = 0; i < own.SpawnPoints.size(); ++i) {
      const Vector3& p = own.SpawnPoints[i].Position;
      // Measured at the point itself. Over ground at 40, a point at 30 lies 10 under it, one at
      // 900 is 860 above and usable, and one at 1100 is 1060 above, beyond SpawnReach.
      const float above = p.y - terrain_.HeightAt(p.x, p.z);
      if (above < 0)
        Add(file, Item("SpawnPoints", i), "lies " + Units(-above) + " under the ground");
      else if (above > SpawnReach)
        Add(file, Item("SpawnPoints", i),
            Units(above) + " above the ground: a start finds it at most " + Units(SpawnReach) + " below");
      else
        ++usable;
    }
    if (usable == 0) Add(kLevels, Item("levels", static_cast<size_t>(id)) + ".SpawnAirports", "no start to fly from");
  }

  void Destinations(int id, const LevelData& level) {
    const std::string field = Item("levels", static_cast<size_t>(id)) + ".DestinationAirport";
    if (level.DestinationAirport.empty()) {
      Add(kLevels, field, "a mission needs a destination");
      return;
    }
    // Later destinations are not compared, so they may share an airport with a start.
    const int first = level.DestinationAirport.front().AirportID;
    for (const AirportData& s : level.SpawnAirports)
      if (s.AirportID == first)
        Add(kLevels, Item(field, 0), "airport " + std::to_string(first) + " is also a spawn airport");
  }

  void Goals(int id) {
    // An empty Built function is treated like a failed build.
    const LevelDataHandler* built = in_.Built ? in_.Built(id) : nullptr;
    if (!built) {
      Add(LevelFile(id), "", "the level's content does not build");
      return;
    }
    // Goals without a holder, or directly under the level, are turned away before the insert, so a
    // failed insert means that two goals share one holder.
    std::set<const Transform*> holders;
    for (size_t i = 0; i < built->GoalPositions.size(); ++i) {
      const GameObject* goal = built->GoalPositions[i].Get();
      const Transform* holder = goal ? goal->GetTransform().Parent() : nullptr;
      const std::string field = Item("GoalPositions", i);
      if (!holder || holder == &built->GetTransform())
        Add(LevelFile(id), field, "is not under a holder of its own");
      else if (!holders.insert(holder).second)
        Add(LevelFile(id), field, "shares its holder with another goal");
      else if (holder->GetGameObject().ActiveSelf())
        Add(LevelFile(id), field, "its holder is active before the goal is reached");
    }
  }

  void Runways(int id, const LevelData& level) {
    float need = 0;
    int needs = -1;
    for (int plane : Allowed(id))
      if (const FlightFigures* f = Figures(plane)) {
        // The longer of the two distances decides: a run of 900 and a roll of 1100 give 1100 x 1.3
        // = 1430.
        const float n = std::fmax(f->TakeOffRun, f->LandingRoll) * RunwayMargin;
        // `needs` remembers which aircraft set the length, for the message below.
        if (n > need) need = n, needs = plane;
      }
    auto check = [&](const std::vector<AirportData>& list, const char* name) {
      for (size_t i = 0; i < list.size(); ++i) {
        const std::string field = Item(Item("levels", static_cast<size_t>(id)) + "." + name, i);
        const RunwaySiteData* r = Runway(list[i]);
        if (!r)
          Add(kLevels, field, "names no runway of airports.json");
        else if (r->Length < need)
          Add(kLevels, field,
              "runway " + r->Name + " is " + Units(r->Length) + " long; aircraft " + std::to_string(needs) + " needs " +
                  Units(need));
      }
    };
    check(level.SpawnAirports, "SpawnAirports");
    check(level.DestinationAirport, "DestinationAirport");
  }

  void Heights(int id, const LevelContentData& own) {
    for (size_t i = 0; i < own.Waypoints.size(); ++i) {
      const auto& g = own.Waypoints[i];
      // Measured from the lowest point of the rim: a gate at 400 with radius 120 over ground of
      // 150 has 400 - 120 - 150 = 130, short of 150.
      const float clear = g.Position.y - g.Radius - GroundNear(g.Position, g.Radius);
      if (clear < GateClear)
        Add(LevelFile(id), Item("Waypoints", i),
            "the gate's rim is " + Units(clear) + " above the terrain, less than " + Units(GateClear));
    }
    for (size_t i = 0; i < own.Collectables.size(); ++i) {
      const float clear = own.Collectables[i].y - GroundNear(own.Collectables[i], 100);
      if (clear < GateClear)
        Add(LevelFile(id), Item("Collectables", i), Units(clear) + " above the terrain, less than " + Units(GateClear));
    }
  }

  // An entry without a runway gives a default vector; Runways has by then reported it for the same
  // level.
  Vector3 Site(const AirportData& a) const {
    const RunwaySiteData* r = Runway(a);
    return r ? r->Position : Vector3();
  }

  void Hopping(int id, const LevelData& level, const LevelContentData& own) {
    const std::string file = LevelFile(id), field = Item("levels", static_cast<size_t>(id)) + ".DestinationAirport";
    if (!own.IsLevelTimed) Add(file, "IsLevelTimed", "airport hopping runs against the clock");
    if (!own.SpawnPoints.empty()) Add(file, "SpawnPoints", "airport hopping starts at its airports only");
    const auto& d = level.DestinationAirport;
    if (d.size() < 4) Add(kLevels, field, "airport hopping needs at least 4 destinations");
    // A set, so several airports of one region count once.
    std::set<int> regions;
    for (const AirportData& a : d)
      if (a.AirportID >= 0 && a.AirportID < static_cast<int>(c_.Airports.size()))
        regions.insert(c_.Airports[static_cast<size_t>(a.AirportID)].Region);
    if (regions.size() != 2)
      Add(kLevels, field, "the destinations lie in " + std::to_string(regions.size()) + " regions, not 2");
    // The shortest link between airports of different regions, gathered while the inner loop looks
    // for the nearest neighbour of d[i].
    float across = 1e30f;
    for (size_t i = 0; i < d.size(); ++i) {
      float nearest = 1e30f;
      for (size_t j = 0; j < d.size(); ++j) {
        // Two runways of one airport are no hop; their short distance would otherwise pass for the
        // nearest.
        if (i == j || d[i].AirportID == d[j].AirportID) continue;
        const float dist = Flat(Site(d[i]), Site(d[j]));
        nearest = std::fmin(nearest, dist);
        if (c_.Airports[static_cast<size_t>(d[i].AirportID)].Region !=
            c_.Airports[static_cast<size_t>(d[j].AirportID)].Region)
          across = std::fmin(across, dist);
      }
      if (nearest < HopMin || nearest > HopMax)
        Add(kLevels, Item(field, i),
            "its nearest other destination is " + Units(nearest) + " away, outside " + Units(HopMin) + "-" +
                Units(HopMax));
    }
    // With another number of regions, the problem is already reported above.
    if (regions.size() == 2 && (across < HopMin || across > HopMax))
      Add(kLevels, field,
          "the two regions' nearest airports are " + Units(across) + " apart, outside " + Units(HopMin) + "-" +
              Units(HopMax));
  }

  // The slowest aircraft the level allows and its top speed.
  std::pair<int, float> Slowest(int id) {
    // An ID of -1 means that no allowed aircraft has figures; Timer then gives up.
    std::pair<int, float> s{-1, 0};
    for (int plane : Allowed(id))
      if (const FlightFigures* f = Figures(plane))
        if (s.first < 0 || f->TopSpeed < s.second) s = {plane, f->TopSpeed};
    return s;
  }

  void Timer(int id, const LevelData& level, const LevelContentData& own) {
    const auto [plane, speed] = Slowest(id);
    if (plane < 0 || level.DestinationAirport.empty()) return;
    float distance = 0;
    int stops = 1;
    if (LevelManager::IsAirportHoppingLevelID(id)) {
      // Four airports drawn at random: four hops of the mean distance between the airports.
      std::vector<Vector3> sites;
      // Both lists go in, so an airport may appear twice. The test for more than 1 apart drops
      // such a pair, which would pull the mean down.
      for (const AirportData& a : level.SpawnAirports) sites.push_back(Site(a));
      for (const AirportData& a : level.DestinationAirport) sites.push_back(Site(a));
      float sum = 0;
      int pairs = 0;
      for (size_t i = 0; i < sites.size(); ++i)
        for (size_t j = i + 1; j < sites.size(); ++j)
          if (const float dist = Flat(sites[i], sites[j]); dist > 1) sum += dist, ++pairs;
      // Pair distances of 8000, 10000 and 12000 average 10000, so the route is taken as 40000.
      distance = pairs ? 4 * sum / static_cast<float>(pairs) : 0;
      stops = 4;
    } else {
      Vector3 at = !own.SpawnPoints.empty()
                       ? own.SpawnPoints.front().Position
                       : (level.SpawnAirports.empty() ? Vector3() : Site(level.SpawnAirports.front()));
      // The leg is measured from the old position before `at` moves on to the gate.
      for (const auto& g : own.Waypoints) distance += Flat(at, g.Position), at = g.Position;
      distance += Flat(at, Site(level.DestinationAirport.front()));
      at = Site(level.DestinationAirport.front());
      // The destination is the first stop and a goal adds one more: two goals make 3 stops, or 450
      // s on top of the flying time.
      for (const auto& g : own.GoalPositions) distance += Flat(at, g.Position), at = g.Position, ++stops;
    }
    const float need = TimeNeeded(distance, stops, speed);
    if (own.TotalLevelTime < need)
      Add(LevelFile(id), "TotalLevelTime",
          Units(own.TotalLevelTime) + " s; the slowest allowed aircraft (" + std::to_string(plane) + ") needs about " +
              Units(need) + " s");
  }

  const Inputs& in_;
  const GameContent& c_;
  const TerrainBake& terrain_;
  std::set<int> missingFigures_;
  std::vector<Problem> out_;
};
}  // namespace

float TimeNeeded(float distance, int stops, float slowestTopSpeed) {
  // For 24000 at a top speed of 100 with one stop: 24000 / (0.8 x 100) + 150 = 450 s. Speeds below
  // 1 count as 1, which keeps the divisor above zero.
  return distance / (CruiseShare * std::fmax(1.0f, slowestTopSpeed)) + StopSeconds * static_cast<float>(stops);
}

std::vector<Problem> Check(const Inputs& in) {
  // Figures and Built are not required here: without them the run goes on and reports missing
  // figures, or missions that do not build.
  if (!in.Content || !in.Terrain || !in.Levels || !in.Planes)
    return {{"", "", "the checks were given no game to check"}};
  return Checker(in).Run();
}

}  // namespace tv::LevelChecks
