#include "world/DownloadProgressManager.h"

#include "persistence/SaveDataManager.h"
#include "platform/core/Mathf.h"
#include "platform/widgets/Label.h"
#include "shell/GameManager.h"

namespace tv {

std::string DownloadProgressManager::ProgressText(const std::string& prefix, float percent) {
  // In single precision, as the request reports it, so a half lands on the even percentage.
  const float scaled = percent * 100.0f;
  return prefix + ".. [FFFF00](" + std::to_string(Mathf::RoundToInt(scaled)) + "%)[-]";
}

void DownloadProgressManager::SetDownloadProgressState(bool IsEnabled) {
  const SaveDataManager* sdm = SaveDataManager::Instance;
  const QualityLevels saved = sdm ? sdm->PlayerSettings.QualityLevel : PreDownloadQuality;
  if (IsEnabled) PreDownloadQuality = saved;
  // Switching off applies what is saved now, not what was saved at the start: a choice made
  // during the download (in the options, or a yes to the slow-device question) is kept.
  const QualityLevels chosen = IsEnabled ? QualityLevels::Low : saved;
  if (GameManager* gm = GameManager::Instance) gm->SetQualityLevel(chosen, false);
  if (ProgressContainer) ProgressContainer->SetActive(IsEnabled);
  UpdateProgress(0);
}

void DownloadProgressManager::UpdateProgress(float Percent) {
  if (Label* l = ProgressLabel.Get()) l->SetText(ProgressText(PrependString, Percent));
}

}  // namespace tv
