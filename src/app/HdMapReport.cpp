/*
 * Supplies the headless report with the state of the HD map, the graphics quality and the last
 * question, and holds a run until the bundle cache has finished its check. The report lines are
 * read straight from the managers' instances, and some are left out when their manager does not
 * exist.
 */
#include "app/HdMapReport.h"

#include <chrono>
#include <thread>

#include "persistence/SaveDataManager.h"
#include "platform/assets/BundleCache.h"
#include "platform/assets/BundleDownload.h"
#include "platform/loop/Engine.h"
#include "platform/render/QualitySettings.h"
#include "ui/QuestionPopupManager.h"
#include "world/MapChunkManager.h"

namespace tv {

namespace {
using Q = QuestionPopupManager::QuestionTypes;
const char* QuestionName(Q q) {
  switch (q) {
    case Q::ResetProgressPT1: return "ResetProgressPT1";
    case Q::ResetProgressPT2: return "ResetProgressPT2";
    case Q::PurchasePlane: return "PurchasePlane";
    case Q::QuitLevel: return "QuitLevel";
    case Q::ReplayTutorialPT1: return "ReplayTutorialPT1";
    case Q::ReplayTutorialPT2: return "ReplayTutorialPT2";
    case Q::FinalRateGame: return "FinalRateGame";
    case Q::DownloadHDMap: return "DownloadHDMap";
    case Q::RemoveHDMap: return "RemoveHDMap";
    case Q::AskSkipLevel: return "AskSkipLevel";
    case Q::AskPoorPerformance: return "AskPoorPerformance";
    case Q::Invalid: break;
  }
  return "Invalid";
}
}  // namespace

void ReportHdMapAndQuality(std::map<std::string, std::string>& values) {
  // A download in progress takes precedence over a map that is already available.
  if (const MapChunkManager* chunks = MapChunkManager::Instance)
    values["hd_map"] = chunks->IsHDMapDownloading() ? "downloading" : chunks->IsHDMapAvailable ? "present" : "standard";
  if (const SaveDataManager* sdm = SaveDataManager::Instance)
    values["quality_saved"] = QualitySettings::Get(static_cast<int>(sdm->PlayerSettings.QualityLevel)).Name;
  // Read from the live settings, so it can differ from the saved level above.
  values["quality_applied"] = QualitySettings::Current().Name;
  const QuestionPopupManager* questions = QuestionPopupManager::Instance;
  values["question"] = questions && questions->ActiveQuestion != Q::Invalid
                           ? std::string(QuestionName(questions->ActiveQuestion)) + " \"" + questions->TitleText + "\""
                           : "none";
}

// Returns 0 without stepping when the cache is ready at the start. If three frames pass in the
// loop, the result is 4, counting the settling frame.
int WaitForBundleCheck(const std::function<void()>& stepFrame) {
  const BundleCache& cache = Engine::Current().GetResources().Bundles();
  if (cache.Ready()) return 0;
  // The limit is wall-clock time, because the check does not advance with game frames.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int frames = 0;
  for (; !cache.Ready() && std::chrono::steady_clock::now() < until; ++frames) {
    stepFrame();
    // Gives the check some processor time between frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The settlement runs on the frame after.
  stepFrame();
  return frames + 1;
}

std::string CheckAssetServer(const std::string& url) { return BundleDownload::RefusedAddress(url); }

}  // namespace tv
