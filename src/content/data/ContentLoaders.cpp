/*
 * Reads the roster, airport, level and settings JSON into typed records and refuses values that
 * would break the game later. Each Load function passes its file to LoadContentFile with the
 * matching Parse function, which walks the document through ContentReader and small Read helpers.
 * Ranges are checked as fields are read, and rules that join several fields once those fields are
 * known. Levels refer to airports by index, so the airports must be loaded first. A failed check
 * raises an error instead of returning, and later lines depend on that. The ContentSettings
 * getters serve the parsed settings table with fallbacks.
 */
#include "content/data/ContentLoaders.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/data/ContentReader.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"

namespace tv {

namespace {
using nlohmann::json;

// Builds the path of a list entry for error messages: Index("planes", 3) gives "planes[3]".
std::string Index(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Keeps ID and list position the same, so records can be fetched by using the ID as a vector
// index. An entry at index 2 with ID 3 is refused, which also catches duplicates and gaps.
void CheckId(ContentReader& r, size_t index) {
  int id = r.Int("ID");
  if (id != static_cast<int>(index))
    r.Fail("ID", "must be " + std::to_string(index) + " (entries are listed in ID order)");
}

// ---- roster ----

// Plausible values of every tuning field; docs/flight-tuning.md gives the same table with the
// reasons. Anything outside flies absurdly (1e36 units/s) or not at all.
struct TuningRange {
  // Does not own its text; the tables below fill it from string literals, which live as long as
  // the program.
  std::string_view Field;
  Range Allowed;
};

// Field name beginnings that share one range, so the single bands need no table entries of their
// own.
constexpr std::string_view kBandPrefixes[] = {"AccelSpeedUp", "AccelSlowDown"};

// Looks for an exact name first, then the "Decay" ending, then the band prefixes, so a table entry
// overrides the family rules. A field added to PlaneConfig::Fields() that matches none of them
// makes loading the roster fail until it is given a range here.
Range PlaneTuningRange(std::string_view field) {
  static const TuningRange ranges[] = {
      {"UpliftFactor", Range::LeftOpen(0, 1)},
      {"AccelerationSpeed", Range::LeftOpen(0, 2)},
      {"MaxSpeed", Range::Closed(50, 600)},
      {"ForwardForce", Range::LeftOpen(0, 80000)},
      {"AccelerometerYawSpeed", Range::LeftOpen(0, 2)},
      {"AccelerometerRollSpeed", Range::LeftOpen(0, 2)},
      {"AccelerometerPitchSpeed", Range::LeftOpen(0, 2)},
      {"ButtonYawSpeed", Range::LeftOpen(0, 2)},
      {"ButtonRollSpeed", Range::LeftOpen(0, 2)},
      {"ButtonPitchSpeed", Range::LeftOpen(0, 2)},
      // The dive's engine boost grows from 20 degrees of pitch up to this angle.
      {"MaxPitchAngle", Range::Open(20, 90)},
      {"MaxRoll", Range::Open(0, 90)},
      {"RollResetSpeedMultiplier", Range::Closed(0, 10)},
      {"YawResetSpeedMultiplier", Range::Closed(0, 10)},
  };
  for (const TuningRange& r : ranges)
    if (r.Field == field) return r.Allowed;
  // The velocity decays are factors per step: above 1 a body would speed up by itself.
  if (field.ends_with("Decay")) return Range::LeftOpen(0, 1);
  // The engine response table: a zero would freeze the engine in that band.
  for (std::string_view prefix : kBandPrefixes)
    if (field.starts_with(prefix)) return Range::LeftOpen(0, 100);
  // Refusing an unknown field keeps a new tuning value from being read without limits.
  throw ContentError("no plausible range is known for the tuning field " + std::string(field));
}

// Same scheme as PlaneTuningRange but with exact names alone, so each field in
// GlobalPlaneConfig::Fields() needs its own entry.
Range GlobalTuningRange(std::string_view field) {
  static const TuningRange ranges[] = {
      // The height lost in a touch-down frame that crashes is this times 9.81.
      {"GroundHitForceForGroundCrash", Range::LeftOpen(0, 0.05)},
      {"MinLimitAltitude", Range::Closed(0, 50000)},
      {"MaxLimitAltitude", Range::LeftOpen(0, 50000)},
      {"AlertCooldownTime", Range::Closed(0, 60)},
      {"PitchAutoResetSpeed", Range::Closed(0, 10)},
      {"RollAutoResetSpeed", Range::Closed(0, 10)},
  };
  for (const TuningRange& r : ranges)
    if (r.Field == field) return r.Allowed;
  throw ContentError("no plausible range is known for the tuning field " + std::string(field));
}

// The thrust settles at a top level speed of about 24 x ForwardForce x step^2; it must be near
// MaxSpeed, which scales lift and control, or the aircraft never lifts off or never stops
// gaining lift.
constexpr float kPhysicsStep = TimeState{}.FixedDelta;
// Top speed gained per unit of ForwardForce. It follows the physics step squared, so changing the
// step shifts which forces are accepted: half the step gives a quarter of the speed.
constexpr double kTopSpeedPerForce = 24.0 * kPhysicsStep * kPhysicsStep;
// Share of MaxSpeed by which the computed top speed may miss it either way. With MaxSpeed 200 the
// accepted band is 150 to 250, both ends included. The error text below spells out 25 % and has to
// change along with this.
constexpr double kTopSpeedTolerance = 0.25;

// Expects fields that have already passed their ranges: MaxSpeed is then at least 50, so the
// tolerance band has a real width.
void CheckThrustMatchesMaxSpeed(const ContentReader& r, const PlaneConfig& c) {
  const double top = kTopSpeedPerForce * c.ForwardForce;
  if (std::fabs(top - c.MaxSpeed) <= kTopSpeedTolerance * c.MaxSpeed) return;
  // Turns the speed formula round to tell the writer which forces would pass: a share of 0.75 of
  // MaxSpeed, divided by the speed per unit of force, is the lower limit, and 1.25 gives the upper
  // one.
  const auto force = [&](double share) { return std::to_string(std::lround(share * c.MaxSpeed / kTopSpeedPerForce)); };
  r.Fail("ForwardForce", "gives a top speed of " + Format::OneDecimal(top) + " (24 x ForwardForce x " +
                             Format::Float(kPhysicsStep) + "^2), which must lie within 25 % of MaxSpeed (" +
                             Format::Float(c.MaxSpeed) + "): ForwardForce between " + force(1 - kTopSpeedTolerance) +
                             " and " + force(1 + kTopSpeedTolerance));
}

PlaneConfig ReadPlaneConfig(ContentReader r) {
  PlaneConfig c;
  // The field table pairs a JSON name with a member pointer, so a new tuning field is read without
  // touching this loop, provided PlaneTuningRange knows its name.
  for (const auto& f : PlaneConfig::Fields()) c.*f.Member = r.Float(f.Name, PlaneTuningRange(f.Name));
  r.Finish();
  // Needs both ForwardForce and MaxSpeed, so it has to wait until the loop has filled the whole
  // record.
  CheckThrustMatchesMaxSpeed(r, c);
  return c;
}

GlobalPlaneConfig ReadGlobalConfig(ContentReader r) {
  GlobalPlaneConfig g;
  for (const auto& f : GlobalPlaneConfig::Fields()) g.*f.Member = r.Float(f.Name, GlobalTuningRange(f.Name));
  r.Finish();
  // Each limit passes its own range separately, so their order must be compared here. Equal limits
  // are accepted.
  if (g.MinLimitAltitude > g.MaxLimitAltitude)
    r.Fail("MinLimitAltitude", "must not be above MaxLimitAltitude (" + Format::Float(g.MaxLimitAltitude) + ")");
  return g;
}

PlaneInternalData ReadPlane(ContentReader r, size_t index) {
  PlaneInternalData p;
  // Comes first, so an entry in the wrong place is reported as that and not through one of its
  // other fields.
  CheckId(r, index);
  p.PlaneName = r.Text("PlaneName", false);
  p.PlaneShortName = r.Text("PlaneShortName", false);
  p.IconSpriteName = r.Text("IconSpriteName", false);
  p.Speed = r.Float("Speed", Range::Closed(0, 1));
  p.Handling = r.Float("Handling", Range::Closed(0, 1));
  p.Weight = r.Float("Weight", Range::Closed(0, 1));
  p.Fuel = r.Float("Fuel", Range::Closed(0, 1));
  p.ZoomDistance = r.Float("ZoomDistance", Range::Positive());
  p.Seats = r.Int("Seats", Range::NonNegative());
  p.Price = r.Int("Price", Range::NonNegative());
  p.MinRequiredLevel = r.Int("MinRequiredLevel", Range::NonNegative());
  p.TotalEngines = r.Int("TotalEngines", Range::Closed(1, 8));
  p.IsSeaPlane = r.Bool("IsSeaPlane");
  p.IsUnlockedViaRewardOnly = r.Bool("IsUnlockedViaRewardOnly");
  p.HasLandingGear = r.Bool("HasLandingGear");
  p.UnlockViaRewardLockMessage = r.Text("UnlockViaRewardLockMessage", true);
  p.ShortRewardLockMessage = r.Text("ShortRewardLockMessage", true);
  std::string cockpit = r.Text("CockpitRef", false);
  auto ref = PlaneInternalData::CockpitFromName(cockpit);
  // An unknown name leaves ref empty, and the dereference below depends on Fail not returning. The
  // names in the message are written by hand and must follow CockpitFromName.
  if (!ref)
    r.Fail("CockpitRef", "must be one of Beluga, Airbus, Cessna, Default, SeaPlane (found \"" + cockpit + "\")");
  p.CockpitRef = *ref;
  p.PlaneSettings = ReadPlaneConfig(r.Object("PlaneSettings"));
  r.Finish();
  return p;
}

// ---- airports ----

Range AcrossTheMap() { return Range::Closed(-ContentRules::WorldHalfSize, ContentRules::WorldHalfSize); }

// Tests a computed point, not one read from the file, so the caller names the field to blame
// through key.
void CheckInsideWorld(const ContentReader& r, std::string_view key, float x, float z) {
  if (!AcrossTheMap().Contains(x) || !AcrossTheMap().Contains(z))
    r.Fail(key, "lies outside the island (x and z " + AcrossTheMap().Describe() + ")");
}

// A place on the map: x and z inside the terrain grid, the height within the terrain's. Beyond
// them the ground gets no valid grid and an aircraft would spawn in empty space.
Vector3 ReadWorldPosition(ContentReader& r, std::string_view key) {
  // The three numbers are read together but checked one by one, so the error can name the
  // component: a bad height in "Position" is reported as "Position[1]".
  const Vector3 p = r.Vector(key);
  const Range height = Range::Closed(ContentRules::WorldMinHeight, ContentRules::WorldMaxHeight);
  const std::string k(key);
  if (!AcrossTheMap().Contains(p.x)) r.Fail(k + "[0]", AcrossTheMap().Describe() + " (inside the map)");
  if (!height.Contains(p.y)) r.Fail(k + "[1]", height.Describe() + " (the terrain's heights)");
  if (!AcrossTheMap().Contains(p.z)) r.Fail(k + "[2]", AcrossTheMap().Describe() + " (inside the map)");
  return p;
}

RunwaySiteData ReadRunway(ContentReader r) {
  RunwaySiteData w;
  w.Name = r.Text("Name", false);
  w.Position = ReadWorldPosition(r, "Position");
  // 360 itself is excluded, so north has a single spelling, 0.
  w.Heading = r.Float("Heading", Range::RightOpen(0, 360));
  w.Length = r.Float("Length", Range::Positive());
  w.Width = r.Float("Width", Range::Positive());
  w.Lamps = r.Int("Lamps", Range::Closed(ContentRules::MinLamps, ContentRules::MaxLamps));
  r.Finish();
  // Both ends must be on the map, or a spawn point would fall off it.
  float rad = w.Heading * 3.14159265358979f / 180.0f;
  // Position is the middle of the runway, and its ends lie half a length away along the heading.
  // Heading 0 points along +z and 90 along +x: a length of 2000 at heading 90 gives dx = 1000 and
  // dz near 0.
  float dx = std::sin(rad) * w.Length / 2, dz = std::cos(rad) * w.Length / 2;
  // Length is named in the error although Position or Heading may be the value to change, since
  // the middle point has already passed its own check.
  CheckInsideWorld(r, "Length", w.Position.x + dx, w.Position.z + dz);
  CheckInsideWorld(r, "Length", w.Position.x - dx, w.Position.z - dz);
  return w;
}

AirportSiteData ReadAirport(ContentReader r, size_t index, size_t regions) {
  AirportSiteData a;
  CheckId(r, index);
  a.ID = static_cast<int>(index);
  a.Name = r.Text("Name", false);
  // Region is an index into the region names: with 4 regions, 0 to 3 are valid. The caller has
  // made sure there is at least one, so the upper limit is never below 0.
  a.Region = r.Int("Region", Range::Closed(0, static_cast<double>(regions) - 1));
  a.Position = ReadWorldPosition(r, "Position");
  const json& runways = r.List("Runways");
  // An airport use that names no runway falls back to runway 0, which therefore has to exist.
  if (runways.empty()) r.Fail("Runways", "must hold at least one runway");
  std::string base = r.FieldPath("Runways");
  for (size_t i = 0; i < runways.size(); ++i)
    a.Runways.push_back(ReadRunway(ContentReader::ObjectAt(runways[i], Index(base, i))));
  r.Finish();
  return a;
}

// ---- levels ----

bool IsFreeFlight(int id, int perPage) {
  // Level 0 is never a free flight, and a page size of zero or less is turned away before it can
  // reach the remainder.
  if (id <= 0 || perPage <= 0) return false;
  int r = id % perPage;
  // The fourth level after a page multiple is the free flight. With 5 per page that is 4, 9, 14
  // and so on. With 4 per page the remainder never reaches 4, so the multiples count instead: 4,
  // 8, up to 44. Pages of fewer than 4 levels have none.
  return r == 4 || (r == 0 && perPage == 4);
}

AirportData ReadAirportUse(ContentReader r, const std::vector<AirportSiteData>& airports) {
  AirportData d;
  d.AirportID = r.Int("Airport", Range::NonNegative());
  // Must come before the airport is looked up below, because the ID is used directly as an index
  // into the list.
  if (d.AirportID >= static_cast<int>(airports.size()))
    r.Fail("Airport", "names airport " + std::to_string(d.AirportID) + ", which airports.json does not hold");
  d.RunwayIndex = r.Has("Runway") ? r.Int("Runway", Range::NonNegative()) : 0;
  const AirportSiteData& site = airports[static_cast<size_t>(d.AirportID)];
  // Also applies to the default of 0, so an airport without runways is refused here as well.
  if (d.RunwayIndex >= static_cast<int>(site.Runways.size()))
    r.Fail("Runway", "names runway " + std::to_string(d.RunwayIndex) + " of airport " + std::to_string(d.AirportID) +
                         ", which has " + std::to_string(site.Runways.size()));
  if (r.Has("RunwayLightColor")) d.RunwayLightColor = r.Rgba("RunwayLightColor");
  // Without this key the record keeps its default mode; a key with an unknown name is an error and
  // does not fall back.
  if (r.Has("RunwayMode")) {
    std::string mode = r.Text("RunwayMode", false);
    auto m = LevelEnums::RunwayModeFromName(mode);
    if (!m) r.Fail("RunwayMode", "must be one of AlwaysOn, AlwaysOff, Normal, Reverse (found \"" + mode + "\")");
    d.RunwayMode = *m;
  }
  r.Finish();
  return d;
}

// An empty list is valid here. ReadLevel decides where at least one airport is needed.
std::vector<AirportData> ReadAirportUses(ContentReader& r, std::string_view key,
                                         const std::vector<AirportSiteData>& airports) {
  std::vector<AirportData> out;
  const json& list = r.List(key);
  std::string base = r.FieldPath(key);
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(ReadAirportUse(ContentReader::ObjectAt(list[i], Index(base, i)), airports));
  return out;
}

// What the result screen says after a good flight, and the looks of the waypoint gates.
void ReadCatalogueLooks(ContentReader& top, LevelCatalogue& out) {
  const json& phrases = top.List("PositivePhrases");
  // Both ends count: 8 and 12 phrases pass, 7 and 13 do not.
  if (phrases.size() < 8 || phrases.size() > 12)
    top.Fail("PositivePhrases", "must hold 8 to 12 phrases (found " + std::to_string(phrases.size()) + ")");
  for (size_t i = 0; i < phrases.size(); ++i)
    out.PositivePhrases.push_back(ContentReader::TextAt(phrases[i], Index("PositivePhrases", i), false));
  ContentReader looks = top.Object("WaypointMaterials");
  out.InactiveWaypointColor = looks.Rgba("Inactive");
  out.ActiveWaypointColor = looks.Rgba("Active");
  out.CollectedWaypointColor = looks.Rgba("Collected");
  looks.Finish();
}

// maxStars and perPage describe the whole catalogue, so the caller must work them out before
// reading the first level.
LevelData ReadLevel(ContentReader r, size_t index, int perPage, int maxStars,
                    const std::vector<AirportSiteData>& airports) {
  LevelData l;
  int id = static_cast<int>(index);
  CheckId(r, index);
  l.LevelName = r.Text("LevelName", false);
  l.Icon = r.Text("Icon", false);
  // A level may start only from its own spawn points (in the air); the content validator checks
  // that every level has some start.
  l.SpawnAirports = ReadAirportUses(r, "SpawnAirports", airports);
  l.DestinationAirport = ReadAirportUses(r, "DestinationAirport", airports);
  if (l.DestinationAirport.empty() && !IsFreeFlight(id, perPage))
    r.Fail("DestinationAirport", "must hold at least one airport (only free flights have none)");
  if (std::find(std::begin(ContentRules::AirportHoppingLevels), std::end(ContentRules::AirportHoppingLevels), id) !=
      std::end(ContentRules::AirportHoppingLevels)) {
    // The next airport is drawn until it lies at another airport; with one airport that never ends.
    std::set<int> sites;
    // The set drops repeated airports, leaving the number of different sites. Four entries at
    // airports 2, 2, 5 and 5 give two sites and pass; four entries all at airport 2 give one and
    // fail.
    for (const AirportData& d : l.DestinationAirport) sites.insert(d.AirportID);
    if (l.DestinationAirport.size() < 4 || sites.size() < 2)
      r.Fail("DestinationAirport", "of an airport-hopping level must hold at least 4 runways at 2 or more airports");
  }
  l.BaseReward = r.Int("BaseReward", Range::NonNegative());
  l.RewardPerStar = r.Int("RewardPerStar", Range::NonNegative());
  // The limit is the total that can be earned in the whole catalogue, and it is applied to
  // ordinary levels too.
  l.FreeFlightReqStars = r.Int("FreeFlightReqStars", Range::Closed(0, maxStars));
  l.Destination = r.Text("Destination", true);
  std::string time = r.Text("DepartureTime", false);
  auto t = LevelEnums::TimeOfDayFromName(time);
  // The lookups for time and weather give an empty result for an unknown name. The dereference
  // after each check relies on Fail having left the function.
  if (!t) r.Fail("DepartureTime", "must be one of Morning, Midday, Afternoon, Dusk, Night (found \"" + time + "\")");
  l.DepartureTime = *t;
  std::string weather = r.Text("Weather", false);
  auto w = LevelEnums::WeatherFromName(weather);
  if (!w)
    r.Fail("Weather", "must be one of Sunny, Clear, Cloudy, MinRain, MidRain, HeavyRain, ThunderStorms (found \"" +
                          weather + "\")");
  l.Weather = *w;
  l.FuelValue = r.Float("FuelValue", Range::Closed(0, 2));
  l.BriefMessage = r.Text("BriefMessage", false);
  l.BriefMessageNoPassengerOverride = r.Text("BriefMessageNoPassengerOverride", true);
  r.Finish();
  return l;
}
}  // namespace

// ---- settings table ----

namespace {
// Returns a pointer into the settings map, or null when the key is missing or holds another kind.
// A missing key is silent, a wrong kind is logged. The pointer lasts as long as the map entry, so
// the getters copy the value out at once. kind completes the sentence "is not ...".
template <class T>
const T* Typed(const ContentSettings& s, const std::string& key, const char* kind) {
  auto it = s.Values.find(key);
  if (it == s.Values.end()) return nullptr;
  if (const T* v = std::get_if<T>(&it->second)) return v;
  Log::Warning("Setting \"" + key + "\" is not " + kind + "; using the built-in value");
  return nullptr;
}
}  // namespace

std::string ContentSettings::GetString(const std::string& key, const std::string& fallback) const {
  const std::string* v = Typed<std::string>(*this, key, "a text");
  return v ? *v : fallback;
}

// Decimals are not converted: 2.0 in the file is stored as a double, so asking for it here logs a
// warning and gives the fallback.
int64_t ContentSettings::GetInt(const std::string& key, int64_t fallback) const {
  const int64_t* v = Typed<int64_t>(*this, key, "a whole number");
  return v ? *v : fallback;
}

double ContentSettings::GetFloat(const std::string& key, double fallback) const {
  auto it = Values.find(key);
  // Whole numbers are tried first, because Typed<double> would take an entry such as 5 for the
  // wrong kind and warn. Anything else goes on to Typed, which handles missing and mismatched
  // entries. Whole numbers beyond 2^53 may be rounded by the conversion.
  if (it != Values.end())
    if (const int64_t* i = std::get_if<int64_t>(&it->second)) return static_cast<double>(*i);
  const double* v = Typed<double>(*this, key, "a number");
  return v ? *v : fallback;
}

// Numbers do not stand in for flags: 1 gives the fallback and a warning, not true.
bool ContentSettings::GetBool(const std::string& key, bool fallback) const {
  const bool* v = Typed<bool>(*this, key, "true or false");
  return v ? *v : fallback;
}

namespace {
constexpr const char* kKeySetting = "EncryptionKey";

SaveSettings ReadSaveSettings(const json& value) {
  const std::string text = ContentReader::TextAt(value, kKeySetting, false);
  try {
    // FromKeyText reports an unusable key with std::invalid_argument. It is turned into a
    // ContentError like the other content faults, with the setting's name put in front of the
    // reason.
    return SaveSettings::FromKeyText(text);
  } catch (const std::invalid_argument& e) { throw ContentError(std::string(kKeySetting) + " " + e.what()); }
}
}  // namespace

// ---- parsers ----

LoadResult<RosterContent> ParseRoster(std::string_view text, const std::string& fileName) {
  return ReadContent<RosterContent>(text, fileName, [](const json& doc) {
    ContentReader top(doc, "");
    RosterContent out;
    out.GlobalSettings = ReadGlobalConfig(top.Object("GlobalPlaneConfig"));
    const json& planes = top.List("planes");
    // Checked before the loop, so a list of the wrong length is reported as such and not through
    // the first odd entry.
    if (planes.size() != ContentRules::RosterSize)
      top.Fail("planes", "must hold exactly " + std::to_string(ContentRules::RosterSize) + " aircraft (found " +
                             std::to_string(planes.size()) + ")");
    for (size_t i = 0; i < planes.size(); ++i)
      out.Planes.push_back(ReadPlane(ContentReader::ObjectAt(planes[i], Index("planes", i)), i));
    top.Finish();
    return out;
  });
}

LoadResult<AirportCatalogue> ParseAirports(std::string_view text, const std::string& fileName) {
  return ReadContent<AirportCatalogue>(text, fileName, [](const json& doc) {
    ContentReader top(doc, "");
    AirportCatalogue out;
    // Regions are read before the airports because ReadAirport needs their number to limit each
    // Region index.
    const json& regions = top.List("Regions");
    if (regions.empty()) top.Fail("Regions", "must name at least one region");
    for (size_t i = 0; i < regions.size(); ++i)
      out.Regions.push_back(ContentReader::TextAt(regions[i], Index("Regions", i), false));
    const json& list = top.List("airports");
    if (list.empty()) top.Fail("airports", "must hold at least one airport");
    for (size_t i = 0; i < list.size(); ++i)
      out.Airports.push_back(ReadAirport(ContentReader::ObjectAt(list[i], Index("airports", i)), i, regions.size()));
    top.Finish();
    return out;
  });
}

// Takes the airports from the caller, since levels name them by index. The result holds a copy of
// them but leaves Regions empty; LoadLevelCatalogue fills that in.
LoadResult<LevelCatalogue> ParseLevelCatalogue(std::string_view text, const std::string& fileName,
                                               const std::vector<AirportSiteData>& airports) {
  return ReadContent<LevelCatalogue>(text, fileName, [&](const json& doc) {
    ContentReader top(doc, "");
    LevelCatalogue out;
    // Read first, as the page count, the free flights and the star total all depend on it. The
    // lower limit of 1 also keeps the division below from dividing by zero.
    out.LevelsPerPage = top.Int("LevelsPerPage", Range::Closed(1, ContentRules::LevelCount));
    const json& levels = top.List("levels");
    if (levels.size() != ContentRules::LevelCount)
      top.Fail("levels", "must hold exactly " + std::to_string(ContentRules::LevelCount) + " levels (found " +
                             std::to_string(levels.size()) + ")");
    // Whole-number division drops the rest: 45 levels at 4 per page make 11 pages, so 11 names are
    // expected.
    int pages = static_cast<int>(levels.size()) / out.LevelsPerPage;
    const json& names = top.List("PageNames");
    if (static_cast<int>(names.size()) != pages)
      top.Fail("PageNames", "must hold one name per page: " + std::to_string(pages) + " (found " +
                                std::to_string(names.size()) + ")");
    for (size_t i = 0; i < names.size(); ++i)
      out.PageNames.push_back(ContentReader::TextAt(names[i], Index("PageNames", i), false));
    ReadCatalogueLooks(top, out);
    // Three stars per level that awards them; a free flight asking for more could never open.
    int maxStars = 0;
    // With 45 levels at 4 per page, 11 are free flights (4, 8, up to 44) and 34 award stars, so
    // the total is 102. Level 0 counts among the 34.
    for (int id = 0; id < static_cast<int>(levels.size()); ++id)
      if (!IsFreeFlight(id, out.LevelsPerPage)) maxStars += 3;
    for (size_t i = 0; i < levels.size(); ++i)
      out.Levels.push_back(
          ReadLevel(ContentReader::ObjectAt(levels[i], Index("levels", i)), i, out.LevelsPerPage, maxStars, airports));
    top.Finish();
    out.Airports = airports;
    return out;
  });
}

LoadResult<ContentSettings> ParseSettings(std::string_view text, const std::string& fileName) {
  return ReadContent<ContentSettings>(text, fileName, [](const json& doc) {
    if (!doc.is_object()) throw ContentError("the file must be an object of settings");
    ContentSettings out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const json& v = it.value();
      // Taken out before the kinds are told apart, so the key is never stored in Values.
      if (it.key() == kKeySetting) {
        out.Save = ReadSaveSettings(v);
      } else if (v.is_string()) {
        out.Values[it.key()] = v.get<std::string>();
      } else if (v.is_boolean()) {
        out.Values[it.key()] = v.get<bool>();
      } else if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX)) {
        out.Values[it.key()] = v.get<int64_t>();
      } else if (v.is_number() && std::isfinite(v.get<double>())) {
        out.Values[it.key()] = v.get<double>();
      } else {
        // Reached by null, lists and nested objects: the table is flat and has no kind for them.
        throw ContentError(it.key() + " must be a text, a number or true/false");
      }
    }
    // Can be tested after the loop because the key may stand anywhere in the file and the result
    // has not been handed out yet.
    if (!doc.contains(kKeySetting)) throw ContentError(std::string(kKeySetting) + " is missing");
    return out;
  });
}

// ---- files ----

LoadResult<RosterContent> LoadRoster(const std::filesystem::path& file) {
  return LoadContentFile<RosterContent>(file,
                                        [](std::string_view t, const std::string& n) { return ParseRoster(t, n); });
}

LoadResult<AirportCatalogue> LoadAirports(const std::filesystem::path& file) {
  return LoadContentFile<AirportCatalogue>(
      file, [](std::string_view t, const std::string& n) { return ParseAirports(t, n); });
}

LoadResult<LevelCatalogue> LoadLevelCatalogue(const std::filesystem::path& file) {
  // The airports have to be in hand before the levels are parsed. They are looked for in the
  // folder of the given file, so the two files must stay together.
  auto airports = LoadAirports(file.parent_path() / "airports.json");
  if (!airports.Ok()) {
    LoadResult<LevelCatalogue> r;
    // An airport error is passed on under the level result's type, and the level file is then not
    // opened at all.
    r.Error = airports.Error;
    return r;
  }
  auto levels = LoadContentFile<LevelCatalogue>(file, [&](std::string_view t, const std::string& n) {
    return ParseLevelCatalogue(t, n, airports.Value.Airports);
  });
  // Added here because the parser receives the airports but not their regions. A failed result is
  // left as it is.
  if (levels.Ok()) levels.Value.Regions = airports.Value.Regions;
  return levels;
}

LoadResult<ContentSettings> LoadSettings(const std::filesystem::path& file) {
  return LoadContentFile<ContentSettings>(file,
                                          [](std::string_view t, const std::string& n) { return ParseSettings(t, n); });
}

}  // namespace tv
