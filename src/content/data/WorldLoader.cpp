/*
 * Reads the world's JSON description into WorldData, checking each number against a range as it is
 * read. ParseWorld walks the top-level object and gives each section to its own reader, with
 * ReadList handling the arrays of objects. Sections are read in a fixed order and a ContentError
 * ends the reading, so a text with several mistakes reports the first one met. Rules that span
 * several fields, such as the reach of the coast, are checked once those fields are filled in.
 */
#include "content/data/WorldLoader.h"

#include "content/data/ContentReader.h"

namespace tv {

namespace {
std::string Index(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }
using nlohmann::json;

// The map's no-fly circle: all land lies within it.
constexpr float kBoundary = 42000;

// Reads [x, z] into a Vector2, so the vector's y holds the world's z. The bounds are those of the
// square world grid, not the no-fly circle. Braces evaluate left to right, so a bad x is reported
// before a bad z.
Vector2 PointAt(const json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 2) throw ContentError(path + " must be a list of two numbers [x, z]");
  const Range inside = Range::Closed(-WorldGrid::HalfExtent, WorldGrid::HalfExtent);
  return {ContentReader::NumberAt(v[0], path + "[0]", inside), ContentReader::NumberAt(v[1], path + "[1]", inside)};
}

Vector2 Point(ContentReader& r, std::string_view key) { return PointAt(r.List(key), r.FieldPath(key)); }

WorldData::IslandShape ReadIsland(ContentReader r) {
  WorldData::IslandShape s;
  s.CoastRadius = r.Float("CoastRadius", Range::Closed(5000, kBoundary));
  s.CoastNoise = r.Float("CoastNoise", Range::Closed(0, 5000));
  s.CoastWavelength = r.Float("CoastWavelength", Range::Closed(500, 50000));
  s.BeachWidth = r.Float("BeachWidth", Range::Closed(50, 3000));
  // The upper limit keeps the sea floor above the grid's lowest height, with a margin of twice
  // MinLand plus 10.
  s.SeaDepth = r.Float("SeaDepth", Range::Closed(2, -WorldGrid::MinHeight - 2 * WorldGrid::MinLand - 10));
  s.ShelfWidth = r.Float("ShelfWidth", Range::Closed(100, 20000));
  const json& lobes = r.List("Lobes");
  const std::string base = r.FieldPath("Lobes");
  for (size_t i = 0; i < lobes.size(); ++i) {
    ContentReader l = ContentReader::ObjectAt(lobes[i], Index(base, i));
    WorldData::Lobe lobe;
    // 360 is left out because it is the same direction as 0.
    lobe.Angle = l.Float("Angle", Range::RightOpen(0, 360));
    lobe.Spread = l.Float("Spread", Range::Closed(1, 90));
    lobe.Offset = l.Float("Offset", Range::Closed(-15000, 15000));
    l.Finish();
    s.Lobes.push_back(lobe);
  }
  r.Finish();
  // This has to follow the loop above, since the lobes count towards the reach. The limit is 42000
  // - 500 = 41500, and a reach of exactly 41500 is refused.
  if (s.Reach() >= kBoundary - 500)
    r.Fail("CoastRadius",
           "with CoastNoise and the largest lobe lets the coast reach the map's boundary (it must stay below 41500)");
  return s;
}

WorldData::Ridge ReadRidge(ContentReader r) {
  WorldData::Ridge m;
  m.From = Point(r, "From");
  m.To = Point(r, "To");
  m.Width = r.Float("Width", Range::Closed(500, 20000));
  m.Height = r.Float("Height", Range::Closed(0, WorldGrid::MaxHeight));
  r.Finish();
  return m;
}

// The points form a line in file order, so two is the fewest that give it a length.
WorldData::BayShape ReadBay(ContentReader r) {
  WorldData::BayShape b;
  const json& points = r.List("Points");
  if (points.size() < 2) r.Fail("Points", "must hold at least the mouth and the head");
  const std::string base = r.FieldPath("Points");
  for (size_t i = 0; i < points.size(); ++i) b.Points.push_back(PointAt(points[i], Index(base, i)));
  b.MouthWidth = r.Float("MouthWidth", Range::Closed(200, 10000));
  b.Width = r.Float("Width", Range::Closed(200, 10000));
  r.Finish();
  return b;
}

// Takes the city's levelled disc and its harbour. IslandProps relies on these limits: at the
// smallest radius, 300, the two streets through the centre are still long enough to be laid, and
// Buildings is the number it aims for, not a promise.
WorldData::CityShape ReadCity(ContentReader r) {
  WorldData::CityShape c;
  c.Name = r.Text("Name", false);
  c.Centre = Point(r, "Centre");
  c.Radius = r.Float("Radius", Range::Closed(300, 6000));
  c.Elevation = r.Float("Elevation", Range::Closed(2, 200));
  c.Harbour = Point(r, "Harbour");
  c.HarbourRadius = r.Float("HarbourRadius", Range::Closed(200, 6000));
  c.Buildings = r.Int("Buildings", Range::Closed(40, 1000));
  r.Finish();
  return c;
}

WorldData::ForestShape ReadForests(ContentReader r) {
  WorldData::ForestShape f;
  f.Cover = r.Float("Cover", Range::Closed(0, 1));
  f.Wavelength = r.Float("Wavelength", Range::Closed(500, 50000));
  // Tree placement divides by Spacing, so the lower limit keeps it away from zero and also bounds
  // how many lattice cells a chunk has to try.
  f.Spacing = r.Float("Spacing", Range::Closed(20, 1000));
  f.MaxHeight = r.Float("MaxHeight", Range::Closed(0, WorldGrid::MaxHeight));
  r.Finish();
  return f;
}

WorldData::Road ReadRoad(ContentReader r) {
  WorldData::Road road;
  road.Width = r.Float("Width", Range::Closed(4, 60));
  const json& points = r.List("Points");
  // Roads are drawn as segments between neighbouring points, so a single point would draw nothing.
  if (points.size() < 2) r.Fail("Points", "must hold at least two points");
  const std::string base = r.FieldPath("Points");
  for (size_t i = 0; i < points.size(); ++i) road.Points.push_back(PointAt(points[i], Index(base, i)));
  r.Finish();
  return road;
}

template <class T, class Fn>
std::vector<T> ReadList(ContentReader& r, std::string_view key, Fn&& read) {
  // Reads an array of objects with `read`, keeping file order and giving each element its own
  // indexed path for errors. An empty array gives an empty vector, so a world may have no
  // mountains or no roads.
  std::vector<T> out;
  const json& list = r.List(key);
  const std::string base = r.FieldPath(key);
  for (size_t i = 0; i < list.size(); ++i) out.push_back(read(ContentReader::ObjectAt(list[i], Index(base, i))));
  return out;
}
}  // namespace

LoadResult<WorldData> ParseWorld(std::string_view text, const std::string& fileName) {
  return ReadContent<WorldData>(text, fileName, [](const json& doc) {
    ContentReader top = ContentReader::ObjectAt(doc, "");
    WorldData w;
    // Negative seeds are refused before the cast, so none can wrap round to a large unsigned
    // value.
    w.Seed = static_cast<uint32_t>(top.Int("Seed", Range::NonNegative()));
    w.Island = ReadIsland(top.Object("Island"));
    ContentReader hills = top.Object("Hills");
    w.Hills.Height = hills.Float("Height", Range::Closed(0, WorldGrid::MaxHeight));
    w.Hills.Wavelength = hills.Float("Wavelength", Range::Closed(500, 50000));
    hills.Finish();
    w.Mountains = ReadList<WorldData::Ridge>(top, "Mountains", ReadRidge);
    w.Bay = ReadBay(top.Object("Bay"));
    w.City = ReadCity(top.Object("City"));
    w.Forests = ReadForests(top.Object("Forests"));
    w.Roads = ReadList<WorldData::Road>(top, "Roads", ReadRoad);
    top.Finish();
    return w;
  });
}

LoadResult<WorldData> LoadWorld(const std::filesystem::path& file) {
  return LoadContentFile<WorldData>(file, [](std::string_view t, const std::string& n) { return ParseWorld(t, n); });
}

}  // namespace tv
