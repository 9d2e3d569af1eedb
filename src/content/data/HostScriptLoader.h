#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/LoadResult.h"
#include "platform/app/ScriptHost.h"

namespace tv {

// A test host's script: a list of {"on": METHOD, "reply": TEXT} and
// {"frame": F, "object": O, "method": M, "arg": TEXT}.
LoadResult<std::vector<HostScriptLine>> ParseHostScript(std::string_view text, const std::string& fileName);
LoadResult<std::vector<HostScriptLine>> LoadHostScript(const std::filesystem::path& file);

}  // namespace tv
