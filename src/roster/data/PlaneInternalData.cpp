/*
 * Converts cockpit references to names and back by searching one table, so both directions agree
 * while each value and name has a single row.
 */
#include "roster/data/PlaneInternalData.h"

#include <array>
#include <utility>

namespace tv {

namespace {
using Ref = PlaneInternalData::CockpitReferences;
// A new enumerator needs a row and a larger count here, or CockpitName returns "Unknown" for it.
constexpr std::array<std::pair<Ref, std::string_view>, 5> kCockpits{{
    {Ref::Beluga, "Beluga"},
    {Ref::Airbus, "Airbus"},
    {Ref::Cessna, "Cessna"},
    {Ref::Default, "Default"},
    {Ref::SeaPlane, "SeaPlane"},
}};
}  // namespace

std::string_view PlaneInternalData::CockpitName(CockpitReferences ref) {
  for (const auto& [value, name] : kCockpits)
    if (value == ref) return name;
  return "Unknown";
}

// The match is exact: "airbus" gives nullopt.
std::optional<PlaneInternalData::CockpitReferences> PlaneInternalData::CockpitFromName(std::string_view name) {
  for (const auto& [value, text] : kCockpits)
    if (text == name) return value;
  return std::nullopt;
}

}  // namespace tv
