/*
 * Applies two settings that reach beyond the level data: the engine's background loading priority,
 * which follows the level state, and whether the main map's water is solid.
 */
#include "missions/LevelManager.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "missions/WaterReferences.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"

namespace tv {

void LevelManager::SetLevelState(PlayerLevelStates state) {
  ActiveLevelState = state;
  // Streaming yields to the flight while flying and runs freely otherwise.
  if (Engine* e = Engine::CurrentOrNull())
    e->BackgroundLoadingPriority =
        state == PlayerLevelStates::Ingame ? Engine::LoadingPriority::Low : Engine::LoadingPriority::Normal;
}

// The mode also decides how a dropped jeep reports the sea: as a trigger it arrives in
// OnTriggerEnter and needs the Water tag, as a solid it arrives in OnCollisionEnter.
void LevelManager::SetWaterTriggerMode(bool IsTrigger) {
  GameObject* map = MenuScreenManager::Instance ? MenuScreenManager::Instance->MainMap.Get() : nullptr;
  WaterReferences* water = map ? map->GetComponent<WaterReferences>() : nullptr;
  // A missing menu manager, main map or component all end up as a null here, so one check covers
  // the three.
  TV_ERR_FAIL_COND_MSG(!water, "LevelManager: the main map (MenuScreenManager.MainMap) has no WaterReferences");
  for (auto& c : water->WaterColliders)
    if (Collider* collider = c.Get()) collider->SetIsTrigger(IsTrigger);
}

}  // namespace tv
