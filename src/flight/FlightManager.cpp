#include "flight/FlightManager.h"

#include "persistence/SaveDataManager.h"

namespace tv {

void FlightManager::QualitySettingsChanged() {
  if (!SaveDataManager::Instance) return;
  switch (SaveDataManager::Instance->PlayerSettings.QualityLevel) {
    case QualityLevels::Low: CameraFarClip = 10000; break;
    case QualityLevels::Mid: CameraFarClip = 17500; break;
    case QualityLevels::High: CameraFarClip = 50000; break;
  }
}

}  // namespace tv
