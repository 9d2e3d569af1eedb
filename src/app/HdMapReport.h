#pragma once
#include <map>
#include <string>

namespace tv {

// The headless report's lines of the HD map and the quality: hd_map (standard, downloading or
// present), quality_saved, quality_applied and question (the last one asked: its type and title,
// or none).
void ReportHdMapAndQuality(std::map<std::string, std::string>& values);

// Empty when --asset-server's address may be fetched from, else why not.
std::string CheckAssetServer(const std::string& url);

}  // namespace tv
