#pragma once
#include <string>
#include <vector>

namespace tv {

// `terrain --out FILE [--content DIR] [--seed N]`: samples the island into a terrain bake.
int BakeTerrain(const std::vector<std::string>& args);
// `hd --out DIR [--terrain FILE] [--content DIR] [--seed N] [--jobs N]`: the HD map's bundle.
int BakeHd(const std::vector<std::string>& args);
// `survey [--content DIR] [--seed N]`: the ground under and around every runway before it is
// levelled, for placing airports.
int SurveyAirports(const std::vector<std::string>& args);
// `probe --x X --z Z [--terrain FILE] [--content DIR] [--seed N]`: what the terrain is at one point.
int Probe(const std::vector<std::string>& args);
// `map --out FILE.png [--terrain FILE] [--content DIR] [--seed N] [--size PIXELS]`: the island seen
// from straight above, shaded by its slopes, with the runways in white.
int DrawMap(const std::vector<std::string>& args);

}  // namespace tv
