#pragma once
#include <string>
#include <vector>

#include "bake/atlas/AtlasPacker.h"
#include "roster/data/PlaneInternalData.h"

namespace tv {

// The roster's aircraft drawn from their models, offscreen with OpenGL: a three-quarter view
// from the front right, lit by a low sun, on a clear background, named by each entry's
// IconSpriteName. False with the reason when no offscreen context can be made.
bool RenderAircraftIcons(const std::vector<PlaneInternalData>& planes, std::vector<PackInput>& out, std::string& error);

}  // namespace tv
