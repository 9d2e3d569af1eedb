#pragma once
#include <functional>
#include <map>
#include <string>

namespace tv {

// The headless report's lines of the HD map and the quality: hd_map (standard, downloading or
// present), quality_saved, quality_applied and question (the last one asked: its type and title,
// or none).
void ReportHdMapAndQuality(std::map<std::string, std::string>& values);

// Steps frames (bounded in time) until the bundle cache's start-up check is done and the game
// has settled what it found; returns the frames stepped.
int WaitForBundleCheck(const std::function<void()>& stepFrame);

// Empty when --asset-server's address may be fetched from, else why not.
std::string CheckAssetServer(const std::string& url);

}  // namespace tv
