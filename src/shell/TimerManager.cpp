#include "shell/TimerManager.h"

#include <cmath>
#include <cstdio>

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/loop/Time.h"
#include "platform/widgets/Label.h"
#include "ui/MessageLogManager.h"

namespace tv {

std::string TimerManager::FormatTime(float seconds) {
  const int whole = static_cast<int>(std::floor(std::fmax(seconds, 0.0f)));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
  return text;
}

void TimerManager::OnActivate() {
  // The first activation is the scene coming up, not a return of the head-up display.
  if (activeOnce_) SetTimerRunning(WasTimerRunning);
  activeOnce_ = true;
}

void TimerManager::OnDeactivate() {
  WasTimerRunning = IsTimerRunning;
  IsTimerRunning = false;
}

void TimerManager::SetTimerRunning(bool IsRunning) {
  IsTimerRunning = IsRunning;
  // Set while the display is away, the wish must survive its return.
  if (!IsActiveAndEnabled()) WasTimerRunning = IsRunning;
  if (GameObject* w = TimerWidget.Get()) w->SetActive(IsRunning);
}

void TimerManager::AddTime(int Amount, bool LogMessage) {
  TimeRemaining += static_cast<float>(Amount);
  if (LogMessage)
    MessageLogManager::Post("添加 " + std::to_string(Amount) + " 秒到剩余时间!",
                            MessageLogManager::MessageType::Success, true);
}

void TimerManager::OnFrame() {
  const FlightManager* fm = FlightManager::Instance;
  if (!IsTimerRunning || !FlightManager::IsIngame() || (fm && fm->IsCrashed)) return;
  TimeRemaining = std::fmax(TimeRemaining - Time::DeltaTime(), 0.0f);
  TimerText = FormatTime(TimeRemaining);
  if (Label* l = TimerLabel.Get()) l->SetText(TimerText);
  if (TimeRemaining <= 0) {
    if (LevelManager::Instance) LevelManager::Instance->OutOfTime();
    IsTimerRunning = false;
  }
}

}  // namespace tv
