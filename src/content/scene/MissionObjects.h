#pragma once
#include <filesystem>

namespace tv {

class Engine;
class GameObject;
class Scene;
struct GameContent;

namespace MissionObjects {
// Runway starts stand this far inside the threshold and this high above the runway (the
// placement ray finds the ground below them).
inline constexpr float ThresholdInset = 60;
inline constexpr float SpawnHeight = 20;
// The landing zone over a runway reaches this high and this far beyond each edge.
inline constexpr float LandingZoneHeight = 40;
inline constexpr float LandingZoneSideMargin = 15;
inline constexpr float StarRadius = 45;
}  // namespace MissionObjects

// The mission side of the game scene: scoring and the timer on the managers, and each airport's
// mission objects under the main map (RegionGroup_k / Airport_<id> / Runway_<i> with its
// RunwayData, SpawnPosFwd, SpawnPosBkwd and the RunwayPos landing zone), which the levels'
// airport entries are pointed at.
void BuildMissionObjects(Scene& scene, const GameContent& content, GameObject& managers);

// Reads content/levels/lev_N.json for every level of the catalogue. A missing or broken file is
// logged and leaves its level without content (the level cannot be flown; the rest can).
void LoadLevelContents(const std::filesystem::path& contentDir, GameContent& content);

// The "lev_N" templates, one per level whose content file loaded.
void RegisterLevelTemplates(Engine& engine, const GameContent& content);

}  // namespace tv
