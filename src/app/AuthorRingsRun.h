#pragma once
#include <string>

namespace tv {

struct AppOptions;

// tervalis --headless --author-rings --seed N: draws the ring hunt's candidate positions over the
// whole island (every terrain chunk loaded) and writes them to the content folder's rings.json.
int RunAuthorRings(const AppOptions& options);

}  // namespace tv
