/*
 * Maps each slot to the preference key that holds its text. The strings are part of the stored
 * data: after a rename, the old text is no longer found and the slot loads as fresh.
 */
#include "persistence/SaveDataTypes.h"

namespace tv {

std::string_view SaveDataKeyName(SaveDataTypes type) {
  switch (type) {
    case SaveDataTypes::SavedData_Plane: return "SavedData_Plane";
    case SaveDataTypes::SavedData_Level: return "SavedData_Level";
    case SaveDataTypes::SavedData_Coins: return "SavedData_Coins";
    case SaveDataTypes::SavedData_Settings: return "SavedData_Settings";
    case SaveDataTypes::SavedData_Analytics: return "SavedData_Analytics";
    case SaveDataTypes::SecurityToken: return "SecurityToken";
    case SaveDataTypes::VersionNumber: return "VersionNumber";
  }
  // Reached only by values outside the enumeration.
  return {};
}

}  // namespace tv
