/*
 * Runs a mission's countdown and keeps its widgets in step with it. SetTimerRunning switches the
 * timer widget and refits the message box, while OnFrame does the counting and reports the end to
 * LevelManager. WasTimerRunning carries the running state across a deactivation.
 */
#include "shell/TimerManager.h"

#include <cmath>
#include <cstdio>

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/loop/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"
#include "ui/MessageLogManager.h"

namespace tv {

// Rounds down and shows a negative time as zero: 125.9 becomes 125 seconds and then "02:05". From
// 100 minutes on the first part grows to three digits.
std::string TimerManager::FormatTime(float seconds) {
  const int whole = static_cast<int>(std::floor(std::fmax(seconds, 0.0f)));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
  return text;
}

void TimerManager::OnActivate() { SetTimerRunning(WasTimerRunning); }

// The state is copied before it is cleared, for OnActivate to restore.
void TimerManager::OnDeactivate() {
  WasTimerRunning = IsTimerRunning;
  IsTimerRunning = false;
}

void TimerManager::SetTimerRunning(bool IsRunning) {
  IsTimerRunning = IsRunning;
  // Set while the display is away, the wish must survive its return.
  if (!IsActiveAndEnabled()) WasTimerRunning = IsRunning;
  Widget* timer = TimerWidget.Get();
  if (timer) timer->GetGameObject().SetActive(IsRunning);
  Widget* box = MessageBoxWidget.Get();
  if (!box) return;
  // A running countdown takes the top of the display: the message box ends 20 units left of it.
  if (IsRunning && timer) box->RightAnchor.Set(&timer->GetGameObject(), 0, -20);
  box->UpdateAnchors();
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
  // Held at zero, so the label cannot show a time below it.
  TimeRemaining = std::fmax(TimeRemaining - Time::DeltaTime(), 0.0f);
  TimerText = FormatTime(TimeRemaining);
  if (Label* l = TimerLabel.Get()) l->SetText(TimerText);
  if (TimeRemaining <= 0) {
    if (LevelManager::Instance) LevelManager::Instance->OutOfTime();
    // Without this the next frame would report the timeout again.
    IsTimerRunning = false;
  }
}

}  // namespace tv
