#pragma once
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace tv {

// --validate-content: the playable-list checks, as the lines the run prints ("levels: 45",
// "airports: N", "problems: N", then "problem: FILE FIELD: what" each); false with `error` when
// the game could not be brought up to check it.
bool ValidateContent(const AppOptions& options, std::vector<std::string>& lines, int& problems, std::string& error);

int RunValidateContent(const AppOptions& options);

}  // namespace tv
