#pragma once
#include <string>

#include "persistence/SettingsEnums.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Label;

// The read-out under the top bar while the HD map downloads; the game runs at Low meanwhile.
class DownloadProgressManager : public Component {
 public:
  static inline DownloadProgressManager* Instance = nullptr;
  Ref<GameObject> ProgressContainer;
  Ref<Label> ProgressLabel;
  std::string PrependString;
  QualityLevels PreDownloadQuality = QualityLevels::High;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void SetPrependString(const std::string& SetString) { PrependString = SetString; }
  void SetDownloadProgressState(bool IsEnabled);
  // Percent: the request's progress, 0 to 1.
  void UpdateProgress(float Percent);
  bool IsShowing() const { return ProgressContainer && ProgressContainer->ActiveSelf(); }

  // "PREFIX.. [FFFF00](P%)[-]", P the rounded percentage.
  static std::string ProgressText(const std::string& prefix, float percent);
};

}  // namespace tv
