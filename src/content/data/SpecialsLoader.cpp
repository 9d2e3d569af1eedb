/*
 * Turns the JSON texts for fires, the drop target and rings into range-checked data, and writes
 * ring positions back out as JSON. A Load function hands its file to LoadContentFile together with
 * the matching Parse function, which passes the text to ReadContent with one of the private
 * readers. The readers throw ContentError with the path of the bad field, and callers get a
 * LoadResult.
 */
#include "content/data/SpecialsLoader.h"

#include <cstdio>

#include "content/data/ContentReader.h"

namespace tv {

namespace {
using nlohmann::json;

// Builds the paths used in error texts. Calls nest: Index("Points", 2) gives Points[2], and Index
// of that with 0 gives Points[2][0].
std::string Index(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

SpecialsData ReadSpecials(const json& doc) {
  ContentReader top(doc, "");
  SpecialsData out;
  ContentReader fires = top.Object("Fires");
  const json& points = fires.List("Points");
  const std::string base = fires.FieldPath("Points");
  for (size_t i = 0; i < points.size(); ++i) {
    const std::string at = Index(base, i);
    if (!points[i].is_array() || points[i].size() != 2) throw ContentError(at + " must be [x, z]");
    const Range inside = Range::Closed(-42000, 42000);
    out.FirePoints.emplace_back(ContentReader::NumberAt(points[i][0], Index(at, 0), inside),
                                ContentReader::NumberAt(points[i][1], Index(at, 1), inside));
  }
  // An empty list of fires is refused, whereas ReadRings accepts an empty list of positions.
  if (out.FirePoints.empty()) throw ContentError(base + " must name at least one fire");
  out.FireRadius = fires.Float("Radius", Range::Closed(10, 300));
  fires.Finish();
  ContentReader target = top.Object("DropTarget");
  out.DropTargetRadius = target.Float("Radius", Range::Closed(50, 1000));
  target.Finish();
  top.Finish();
  return out;
}

RingsData ReadRings(const json& doc) {
  ContentReader top(doc, "");
  RingsData out;
  const json& list = top.List("Positions");
  const std::string base = top.FieldPath("Positions");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = Index(base, i);
    if (!list[i].is_array() || list[i].size() != 3) throw ContentError(at + " must be [x, y, z]");
    const Range inside = Range::Closed(-42000, 42000);
    out.Positions.emplace_back(ContentReader::NumberAt(list[i][0], Index(at, 0), inside),
                               ContentReader::NumberAt(list[i][1], Index(at, 1), Range::Closed(0, 20000)),
                               ContentReader::NumberAt(list[i][2], Index(at, 2), inside));
  }
  top.Finish();
  return out;
}
}  // namespace

LoadResult<SpecialsData> ParseSpecials(std::string_view text, const std::string& fileName) {
  return ReadContent<SpecialsData>(text, fileName, ReadSpecials);
}

LoadResult<SpecialsData> LoadSpecials(const std::filesystem::path& file) {
  return LoadContentFile<SpecialsData>(file, ParseSpecials);
}

LoadResult<RingsData> ParseRings(std::string_view text, const std::string& fileName) {
  return ReadContent<RingsData>(text, fileName, ReadRings);
}

LoadResult<RingsData> LoadRings(const std::filesystem::path& file) {
  return LoadContentFile<RingsData>(file, ParseRings);
}

std::string WriteRings(const RingsData& rings) {
  std::string out = "{\n  \"Positions\": [";
  for (size_t i = 0; i < rings.Positions.size(); ++i) {
    const Vector3& p = rings.Positions[i];
    char line[96];
    // The comma goes in front of each line but the first, so the list never ends with one, and an
    // empty set still gives valid JSON. The format rounds to whole units: 350.6 is written as 351.
    // The limits in ReadRings are whole numbers too, so rounding cannot push an accepted ring out
    // of range.
    std::snprintf(line, sizeof line, "%s\n    [%.0f, %.0f, %.0f]", i ? "," : "", p.x, p.y, p.z);
    out += line;
  }
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace tv
