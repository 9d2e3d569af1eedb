#pragma once
#include <filesystem>
#include <string>

namespace tv {

// Puts the baked sprite atlas (dir/atlas.json and its pages) in place of the procedural one.
// False with the reason when the bake is missing or broken; the game then draws with the
// procedural atlas and says so once.
bool LoadBakedAtlas(const std::filesystem::path& dir, std::string& error);

}  // namespace tv
