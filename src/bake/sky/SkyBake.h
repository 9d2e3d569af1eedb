#pragma once
#include <string>
#include <vector>

namespace tv {

// `sky --out DIR [--jobs N]`: paints the six sky panoramas into DIR/sky/Skybox_N.png.
int BakeSky(const std::vector<std::string>& args);

}  // namespace tv
