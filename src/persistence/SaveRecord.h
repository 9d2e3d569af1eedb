#pragma once
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "persistence/AnalyticsStore.h"
#include "persistence/LevelDataStore.h"
#include "persistence/PlaneDataStore.h"
#include "persistence/SettingsStore.h"

namespace tv {

// Whatever one slot holds. monostate = no object (the coin slot's default).
using SaveRecord = std::variant<std::monostate, std::vector<PlaneDataStore>, std::vector<LevelDataStore>, int32_t,
                                SettingsStore, AnalyticsStore>;

// "aircraft list", "level list", "coin balance", ... for messages.
std::string_view SaveRecordKindName(const SaveRecord& record);

}  // namespace tv
