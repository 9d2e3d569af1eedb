#pragma once
#include <string>
#include <vector>

namespace tv {

struct AppOptions;

// tervalis --headless --list-levels: one line per level of the catalogue, as the game sees it
// after start-up ("level N: kind=K page=P timed=T time_limit=S allowed=IDS destinations=N
// regions=N star=B").
int RunListLevels(const AppOptions& options);

// The lines themselves; empty with `error` set when the game could not come up.
std::vector<std::string> ListLevels(const AppOptions& options, std::string& error);

}  // namespace tv
