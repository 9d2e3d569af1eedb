#pragma once
#include <string_view>

namespace tv {

// Save slots; each is one preference key named exactly like the member.
enum class SaveDataTypes {
  SavedData_Plane = 0,
  SavedData_Level = 1,
  SavedData_Coins = 2,
  SavedData_Settings = 3,
  SavedData_Analytics = 4,
  SecurityToken = 6,  // reserved, never read or written
  VersionNumber = 7,  // reserved, never read or written
};

// "SavedData_Plane", ...; "" for a value that is not a member.
std::string_view SaveDataKeyName(SaveDataTypes type);

}  // namespace tv
