/*
 * Reads the measured figures of the aircraft into a vector whose index is the aircraft ID,
 * refusing the whole file at the first bad entry.
 */
#include "content/data/FlightFiguresLoader.h"

#include "content/data/ContentReader.h"

namespace tv {

LoadResult<std::vector<FlightFigures>> ParseFlightFigures(std::string_view text, const std::string& fileName) {
  return ReadContent<std::vector<FlightFigures>>(text, fileName, [](const nlohmann::json& doc) {
    ContentReader top(doc, "");
    const nlohmann::json& list = top.List("Aircraft");
    std::vector<FlightFigures> out;
    for (size_t i = 0; i < list.size(); ++i) {
      ContentReader r = ContentReader::ObjectAt(list[i], top.FieldPath("Aircraft") + "[" + std::to_string(i) + "]");
      // The upper limit also bounds the resize below to 256 slots.
      const int id = r.Int("ID", Range::Closed(0, 255));
      // Gaps left by a resize hold zero figures, so a TopSpeed above 0 means an earlier entry has
      // filled this slot.
      if (id < static_cast<int>(out.size()) && out[static_cast<size_t>(id)].TopSpeed > 0)
        r.Fail("ID", "aircraft " + std::to_string(id) + " is listed twice");
      // Entries may come in any order: ID 3 first makes four slots, and a later ID 1 fills one of
      // the gaps. The reference f is taken after this, since growing the vector can move its
      // elements.
      if (id >= static_cast<int>(out.size())) out.resize(static_cast<size_t>(id) + 1);
      FlightFigures& f = out[static_cast<size_t>(id)];
      f.TakeOffRun = r.Float("TakeOffRun", Range::Positive());
      f.LandingRoll = r.Float("LandingRoll", Range::Positive());
      f.TopSpeed = r.Float("TopSpeed", Range::Positive());
      r.Finish();
    }
    top.Finish();
    return out;
  });
}

LoadResult<std::vector<FlightFigures>> LoadFlightFigures(const std::filesystem::path& file) {
  return LoadContentFile<std::vector<FlightFigures>>(file, ParseFlightFigures);
}

}  // namespace tv
