#pragma once

namespace tv {

struct AppOptions;

// `--validate-world [--assets DIR] [--seed N]`: starts the game headless and checks the island
// it built (terrain, chunks, colliders, sea, layers, sky, the HD map's bundle); prints one line
// per check and "problems: N". Exit status 0 only without problems.
int RunValidateWorld(const AppOptions& options);

}  // namespace tv
