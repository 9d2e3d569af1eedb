#pragma once
#include <filesystem>

#include "content/island/WorldChecks.h"

namespace tv::WorldChecks {

// The `sky` check: the six panoramas load at their size, meet themselves at the wrap and at the
// zenith, and the night is dark on its own (the dome's light never drops below 0.6 of it).
Result Sky(const std::filesystem::path& assetDir);

}  // namespace tv::WorldChecks
