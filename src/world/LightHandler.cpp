/*
 * Drives a lamp through its renderer's enabled flag: SetLight fixes the state and ends blinking,
 * while SetFlashing lets OnFrame toggle it.
 */
#include "world/LightHandler.h"

#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace tv {

void LightHandler::OnCreate() {
  SelfRenderer = GetComponent<Renderer>();
  if (!SelfRenderer) Log::Warning("Failed to find renderer for LightHandler!");
}

void LightHandler::SetLight(bool State) {
  FlashCounter = 0;
  FlashIsActive = false;
  if (SelfRenderer) SelfRenderer->SetEnabled(!State);
}

void LightHandler::SetFlashing(float FlashInterval) {
  // The counter is not reset, so a new interval given during blinking counts the time already
  // waited.
  FlashSpeed = FlashInterval;
  FlashIsActive = true;
}

void LightHandler::OnFrame() {
  if (!FlashIsActive) return;
  FlashCounter += Time::DeltaTime();
  if (FlashCounter < FlashSpeed) return;
  FlashCounter = 0;
  if (SelfRenderer) SelfRenderer->SetEnabled(!SelfRenderer->Enabled());
}

}  // namespace tv
