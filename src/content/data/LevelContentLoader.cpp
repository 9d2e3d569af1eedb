/*
 * Reads one level's objects and turns their places into world positions. Read walks the optional
 * lists of the document and hands each entry to a callback, which resolves the position through
 * Places and finishes the entry's reader. Places looks up airports and runways in the list given
 * by the caller, so the airports must be loaded before any level. A reference to an airport or
 * runway that does not exist fails the whole level.
 */
#include "content/data/LevelContentLoader.h"

#include <cmath>

#include "content/data/ContentReader.h"
#include "platform/core/Mathf.h"

namespace tv {

namespace {
using nlohmann::json;

std::string Index(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Borrows the airport list, so it must not outlive the vector passed to the parse call.
struct Places {
  const std::vector<AirportSiteData>& Airports;

  // An airport, or one of its runways: the point a relative place starts from.
  Vector3 Anchor(ContentReader r) const {
    const int id = r.Int("Airport", Range::NonNegative());
    // The ID is used as an index into the list; NonNegative has already ruled out the lower side.
    if (id >= static_cast<int>(Airports.size()))
      r.Fail("Airport", "names airport " + std::to_string(id) + ", which airports.json does not hold");
    const AirportSiteData& site = Airports[static_cast<size_t>(id)];
    Vector3 at = site.Position;
    if (r.Has("Runway")) {
      const int runway = r.Int("Runway", Range::NonNegative());
      if (runway >= static_cast<int>(site.Runways.size()))
        r.Fail("Runway", "names runway " + std::to_string(runway) + " of airport " + std::to_string(id) +
                             ", which has " + std::to_string(site.Runways.size()));
      at = site.Runways[static_cast<size_t>(runway)].Position;
    }
    // The reader was passed by value, so the record of taken fields lives in this copy and has to
    // be checked here.
    r.Finish();
    return at;
  }

  // A place and the direction of travel there (degrees), for gates and start points that face
  // along the route.
  std::pair<Vector3, float> Place(const json& value, const std::string& path) const {
    if (value.is_array()) {
      if (value.size() != 3) throw ContentError(path + " must be [x, y, z] or a place relative to airports");
      Vector3 p(ContentReader::NumberAt(value[0], Index(path, 0), Range::Any()),
                ContentReader::NumberAt(value[1], Index(path, 1), Range::Any()),
                ContentReader::NumberAt(value[2], Index(path, 2), Range::Any()));
      // A plain coordinate has no route, so its direction is 0, which faces along +z.
      return {p, 0.0f};
    }
    ContentReader r = ContentReader::ObjectAt(value, path);
    const Vector3 from = Anchor(r.Object("From"));
    float bearing = 0, distance = 0;
    if (r.Has("To")) {
      const Vector3 to = Anchor(r.Object("To"));
      // Height is left out, so the bearing and the distance are measured on the ground plane. From
      // (0, 0) to (3000, 4000) in x and z, the distance is 5000 and the bearing about 36.9
      // degrees; a Fraction of 0.4 then gives 2000.
      const Vector3 d(to.x - from.x, 0, to.z - from.z);
      bearing = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
      // Without Fraction the place stays at From but still faces To. Fraction is read only beside
      // To, so elsewhere Finish refuses it, as it does a Bearing given together with To.
      distance = r.Has("Fraction") ? d.Magnitude() * r.Float("Fraction", Range::Closed(0, 1)) : 0;
    } else if (r.Has("Bearing")) {
      bearing = r.Float("Bearing", Range::RightOpen(-360, 360));
    }
    // Adds to the part gained from Fraction; a negative value goes back along the route.
    if (r.Has("Distance")) distance += r.Float("Distance", Range::Any());
    const float side = r.Has("Side") ? r.Float("Side", Range::Any()) : 0;
    const float height = r.Float("Height", Range::Closed(-100, 20000));
    r.Finish();
    const float rad = bearing * Mathf::Deg2Rad;
    // Bearing 0 is +z and 90 is +x; right is along turned a quarter clockwise seen from above. In
    // the example along is (0.6, 0.8), so 2000 units reach (1200, 1600), and a Side of 300 adds
    // (240, -180) to give (1440, 1420).
    const Vector3 along(std::sin(rad), 0, std::cos(rad)), right(std::cos(rad), 0, -std::sin(rad));
    Vector3 p = from + along * distance + right * side;
    // Replaces the height taken over from the anchor, so Height is absolute and not above the
    // airport.
    p.y = height;
    return {p, bearing};
  }

  // An explicit Heading wins over the direction of the route.
  float Heading(ContentReader& r, float route) const {
    return r.Has("Heading") ? r.Float("Heading", Range::RightOpen(-360, 360)) : route;
  }
};

LevelContentData Read(const json& doc, const Places& places) {
  ContentReader top(doc, "");
  LevelContentData out;
  // An absent list is no error and leaves the output empty. The reader is handed over by value, so
  // each callback must call Finish on it itself.
  auto each = [&](std::string_view key, auto&& read) {
    if (!top.Has(key)) return;
    const json& list = top.List(key);
    const std::string base = top.FieldPath(key);
    for (size_t i = 0; i < list.size(); ++i) read(ContentReader::ObjectAt(list[i], Index(base, i)));
  };
  each("SpawnPoints", [&](ContentReader r) {
    auto [at, route] = places.Place(r.Any("Position"), r.FieldPath("Position"));
    out.SpawnPoints.push_back({at, places.Heading(r, route)});
    r.Finish();
  });
  each("Waypoints", [&](ContentReader r) {
    auto [at, route] = places.Place(r.Any("Position"), r.FieldPath("Position"));
    LevelContentData::Gate g{.Position = at, .Heading = places.Heading(r, route)};
    // Without the field the gate keeps the default radius of its type.
    if (r.Has("Radius")) g.Radius = r.Float("Radius", Range::Closed(20, 1000));
    out.Waypoints.push_back(g);
    r.Finish();
  });
  // Only the point is kept; a Heading here is not read, so Finish refuses it.
  each("Collectables", [&](ContentReader r) {
    out.Collectables.push_back(places.Place(r.Any("Position"), r.FieldPath("Position")).first);
    r.Finish();
  });
  each("GoalPositions", [&](ContentReader r) {
    auto [at, route] = places.Place(r.Any("Position"), r.FieldPath("Position"));
    LevelContentData::Goal g{
        .Position = at, .Heading = places.Heading(r, route), .HasLandingZone = false, .ZoneSize = {}};
    if (r.Has("LandingZone")) {
      g.HasLandingZone = true;
      g.ZoneSize = r.Vector("LandingZone");
      // Vector accepts any finite numbers, so zero and negative sides are refused here.
      if (g.ZoneSize.x <= 0 || g.ZoneSize.y <= 0 || g.ZoneSize.z <= 0)
        r.Fail("LandingZone", "must be a box size with three positive sides");
    }
    out.GoalPositions.push_back(g);
    r.Finish();
  });
  if (top.Has("IsLevelTimed")) out.IsLevelTimed = top.Bool("IsLevelTimed");
  if (top.Has("TotalLevelTime")) out.TotalLevelTime = top.Float("TotalLevelTime", Range::Positive());
  top.Finish();
  return out;
}
}  // namespace

LoadResult<LevelContentData> ParseLevelContent(std::string_view text, const std::string& fileName,
                                               const std::vector<AirportSiteData>& airports) {
  return ReadContent<LevelContentData>(text, fileName, [&](const json& doc) { return Read(doc, Places{airports}); });
}

LoadResult<LevelContentData> LoadLevelContent(const std::filesystem::path& file,
                                              const std::vector<AirportSiteData>& airports) {
  return LoadContentFile<LevelContentData>(
      file, [&](std::string_view text, const std::string& name) { return ParseLevelContent(text, name, airports); });
}

// Level 7 gives "levels/lev_7.json" under the content folder; the number is not padded.
std::filesystem::path LevelContentFile(const std::filesystem::path& contentDir, int id) {
  return contentDir / "levels" / ("lev_" + std::to_string(id) + ".json");
}

}  // namespace tv
