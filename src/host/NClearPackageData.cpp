#include "host/NClearPackageData.h"

#include "persistence/SaveDataManager.h"
#include "platform/app/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/widgets/Button.h"

namespace tv {

void NClearPackageData::OnFirstFrame() {
  TV_ERR_FAIL_COND_MSG(!pop || !yes || !no, "NClearPackageData on " + GetGameObject().Name() + ": no pop, yes or no");
  if (Button* button = GetGameObject().GetComponent<Button>())
    button->OnClick.Add([this] {
      if (pop) pop->SetActive(true);
    });
  yes->OnClick.Add([this] { ConfirmClear(); });
  no->OnClick.Add([this] {
    if (pop) pop->SetActive(false);
  });
}

void NClearPackageData::ConfirmClear() {
  // Once the host has wiped the data, a save of what is still in memory would bring it back.
  if (HostBridge::Call("CleanPackageData") && SaveDataManager::Instance) {
    SaveDataManager::Instance->StopSaving();
    Log::Info("The host cleared the game's data: nothing more is saved in this run");
  }
  if (pop) pop->SetActive(false);
}

}  // namespace tv
