/*
 * Turns the JSON list of aircraft models into checked AircraftModelData records.
 * LoadAircraftModels hands the file to LoadContentFile with ParseAircraftModels as its parser;
 * that checks the number of entries and gives each one to ReadModel, which passes the nested parts
 * on to one helper per kind of part. Range and cross-field checks report through
 * ContentReader::Fail, and the code after a failed check is written as if Fail does not return.
 * Finish comes after a reader's last field has been read.
 */
#include "content/data/AircraftModelLoader.h"

#include <array>

#include "content/data/ContentReader.h"

namespace tv {

namespace {
using nlohmann::json;
using Model = AircraftModelData;

std::string Index(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Optional fields keep the record's default.
float Opt(ContentReader& r, std::string_view key, float fallback, Range range) {
  // A value that is present must lie in the range, while the fallback is returned unchecked.
  // Callers pass the member they are about to fill, so the default written in the record survives
  // an absent key.
  return r.Has(key) ? r.Float(key, range) : fallback;
}
bool OptBool(ContentReader& r, std::string_view key, bool fallback) { return r.Has(key) ? r.Bool(key) : fallback; }

// The size is spelled out and must match the entries: a larger one would leave a null name, which
// the comparison in ReadLivery cannot take. A new design also has to be added to that function's
// error text.
constexpr std::array<std::pair<const char*, Model::TailDesigns>, 5> kDesigns = {{
    {"Plain", Model::TailDesigns::Plain},
    {"Band", Model::TailDesigns::Band},
    {"Tip", Model::TailDesigns::Tip},
    {"Split", Model::TailDesigns::Split},
    {"Chevron", Model::TailDesigns::Chevron},
}};

Model::LiveryData ReadLivery(ContentReader r) {
  Model::LiveryData l;
  l.Base = r.Rgba("Base");
  l.Second = r.Rgba("Second");
  l.CheatLine = r.Rgba("CheatLine");
  l.Tail = r.Rgba("Tail");
  const std::string design = r.Text("TailDesign", false);
  bool known = false;
  // The match is exact, case included: "Band" is found, "band" ends in the error below.
  for (const auto& [name, value] : kDesigns)
    if (design == name) {
      l.TailDesign = value;
      known = true;
    }
  if (!known) r.Fail("TailDesign", "must be one of Plain, Band, Tip, Split, Chevron (found \"" + design + "\")");
  l.CheatLineAround = Opt(r, "CheatLineAround", l.CheatLineAround, Range::Closed(0, 0.5));
  l.CheatLineWidth = Opt(r, "CheatLineWidth", l.CheatLineWidth, Range::Closed(0, 0.2));
  l.BellyFrom = Opt(r, "BellyFrom", l.BellyFrom, Range::Closed(0, 0.5));
  r.Finish();
  return l;
}

std::vector<Model::SectionData> ReadFuselage(ContentReader& top) {
  const json& list = top.List("Fuselage");
  const std::string base = top.FieldPath("Fuselage");
  if (list.size() < 3) top.Fail("Fuselage", "needs at least three sections (nose, middle, tail)");
  std::vector<Model::SectionData> out;
  for (size_t i = 0; i < list.size(); ++i) {
    ContentReader r = ContentReader::ObjectAt(list[i], Index(base, i));
    Model::SectionData s;
    s.At = r.Float("At", Range::Closed(0, 1));
    s.Width = r.Float("Width", Range::Closed(0, 2));
    s.Height = r.Float("Height", Range::Closed(0, 2));
    s.Centre = Opt(r, "Centre", s.Centre, Range::Closed(-1, 1));
    s.Square = Opt(r, "Square", s.Square, Range::Closed(1, 6));
    s.Flat = Opt(r, "Flat", s.Flat, Range::Closed(0.2, 1));
    // Equal positions are allowed, so two sections may share one At: 0, 0.5, 0.5, 1 passes, while
    // 0, 0.6, 0.4, 1 fails at the third section.
    if (!out.empty() && s.At < out.back().At) r.Fail("At", "must not be before the previous section's");
    r.Finish();
    out.push_back(s);
  }
  // Sections are in order by now, so testing the two ends proves that the whole length is covered.
  // The size check above guarantees that front and back exist, and exact comparison works because
  // 0 and 1 have exact float values.
  if (out.front().At != 0 || out.back().At != 1)
    top.Fail("Fuselage", "must run from At 0 (the nose) to At 1 (the tail)");
  return out;
}

Model::SurfaceData ReadSurface(ContentReader r) {
  Model::SurfaceData s;
  s.TipChord = Opt(r, "TipChord", s.TipChord, Range::Closed(0.1, 1));
  s.Sweep = Opt(r, "Sweep", s.Sweep, Range::Closed(-10, 70));
  s.Dihedral = Opt(r, "Dihedral", s.Dihedral, Range::Closed(-15, 15));
  s.Thickness = Opt(r, "Thickness", s.Thickness, Range::Closed(0.04, 0.2));
  r.Finish();
  return s;
}

Model::WindowData ReadWindows(ContentReader r) {
  Model::WindowData w;
  w.From = r.Float("From", Range::Closed(0, 1));
  w.To = r.Float("To", Range::Closed(0, 1));
  if (w.To < w.From) r.Fail("To", "must not be before From");
  // The lower limit keeps the pitch well away from zero: the longest row, from 0 to 1, spans at
  // most 1 / 0.005 = 200 pitches.
  w.Pitch = r.Float("Pitch", Range::Closed(0.005, 0.5));
  w.Around = r.Float("Around", Range::Closed(0, 0.5));
  w.Rows = r.Has("Rows") ? r.Int("Rows", Range::Closed(1, 2)) : 1;
  w.UpperTo = Opt(r, "UpperTo", w.UpperTo, Range::Closed(0, 1));
  r.Finish();
  return w;
}

Model::WindscreenData ReadWindscreen(ContentReader r) {
  Model::WindscreenData w;
  w.From = r.Float("From", Range::Closed(0, 1));
  w.To = r.Float("To", Range::Closed(0, 1));
  if (w.To < w.From) r.Fail("To", "must not be before From");
  w.Top = Opt(r, "Top", w.Top, Range::Closed(0, 0.5));
  w.Bottom = r.Float("Bottom", Range::Closed(0, 0.5));
  // Larger values lie further down, so Bottom may equal Top but not be smaller. Top is read first
  // so that its default takes part in this check when the key is absent.
  if (w.Bottom < w.Top) r.Fail("Bottom", "must not be above Top");
  r.Finish();
  return w;
}

Model ReadModel(ContentReader r, size_t index) {
  Model m;
  m.ID = r.Int("ID", Range::Closed(0, 1000));
  // The ID has to repeat the entry's place in the list, so the finished vector can be indexed by
  // aircraft ID.
  if (m.ID != static_cast<int>(index))
    r.Fail("ID", "must be " + std::to_string(index) + " (models are listed in ID order)");
  m.Livery = ReadLivery(r.Object("Livery"));
  // The fuselage is a list within the model, not an object of its own, so it is read through the
  // model's reader, which also reports errors about the list as a whole.
  m.Fuselage = ReadFuselage(r);
  m.Windscreen = ReadWindscreen(r.Object("Windscreen"));
  m.Windows = ReadWindows(r.Object("Windows"));
  m.Wing = ReadSurface(r.Object("Wing"));
  m.Tailplane = ReadSurface(r.Object("Tailplane"));
  m.Fin = ReadSurface(r.Object("Fin"));
  m.Winglet = Opt(r, "Winglet", m.Winglet, Range::Closed(0, 2));
  m.WingStruts = OptBool(r, "WingStruts", m.WingStruts);
  m.EngineDiameter = Opt(r, "EngineDiameter", m.EngineDiameter, Range::Closed(0.05, 1));
  m.EngineLength = Opt(r, "EngineLength", m.EngineLength, Range::Closed(0.2, 2));
  m.Blades = r.Has("Blades") ? r.Int("Blades", Range::Closed(2, 6)) : m.Blades;
  m.PropellerRadius = Opt(r, "PropellerRadius", m.PropellerRadius, Range::Closed(0.3, 5));
  m.GearDoors = OptBool(r, "GearDoors", m.GearDoors);
  m.TailDoor = OptBool(r, "TailDoor", m.TailDoor);
  r.Finish();
  return m;
}
}  // namespace

// The caller supplies count, the size of the roster. A list of another length is refused before
// any model is read.
LoadResult<std::vector<AircraftModelData>> ParseAircraftModels(std::string_view text, const std::string& fileName,
                                                               size_t count) {
  return ReadContent<std::vector<AircraftModelData>>(text, fileName, [count](const json& doc) {
    ContentReader top = ContentReader::ObjectAt(doc, "");
    const json& list = top.List("aircraft");
    const std::string base = top.FieldPath("aircraft");
    if (list.size() != count)
      top.Fail("aircraft", "must hold one model per roster aircraft (" + std::to_string(count) + ", found " +
                               std::to_string(list.size()) + ")");
    std::vector<AircraftModelData> out;
    for (size_t i = 0; i < list.size(); ++i)
      out.push_back(ReadModel(ContentReader::ObjectAt(list[i], Index(base, i)), i));
    top.Finish();
    return out;
  });
}

LoadResult<std::vector<AircraftModelData>> LoadAircraftModels(const std::filesystem::path& file, size_t count) {
  return LoadContentFile<std::vector<AircraftModelData>>(
      file, [count](std::string_view t, const std::string& n) { return ParseAircraftModels(t, n, count); });
}

}  // namespace tv
