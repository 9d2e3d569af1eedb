/*
 * Polls the current plane id each frame and switches a node on or off by whether a list contains
 * it.
 */
#include "flight/ShowForAircraft.h"

#include <algorithm>

#include "flight/FlightManager.h"
#include "platform/core/Log.h"

namespace tv {

void ShowForAircraft::OnFrame() {
  GameObject* content = Content.Get();
  TV_ERR_FAIL_COND_MSG(!content, "ShowForAircraft on \"" + GetGameObject().Name() + "\": no Content to show");
  // Without a flight manager the id falls back to -1.
  const int id = FlightManager::Instance ? FlightManager::Instance->CurrentPlaneId() : -1;
  const bool show = std::find(Aircraft.begin(), Aircraft.end(), id) != Aircraft.end();
  if (content->ActiveSelf() != show) content->SetActive(show);
}

}  // namespace tv
