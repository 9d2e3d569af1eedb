/*
 * Sends advert requests to the host by name and keeps a callback for each show point. ShowAD makes
 * the manager when there is none, records the request and calls the host; Video_CallBack later
 * runs what was stored for the latest request. The request state is static, so it does not depend
 * on one manager object living on.
 */
#include "host/ADManager.h"

#include <string>

#include "platform/app/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"

namespace tv {

// These strings are the method names ShowAD calls on the host, so they must match what the host
// expects.
const char* ADManager::Name(ADName ad) {
  switch (ad) {
    case ADName::None: return "None";
    case ADName::BackBtnAD: return "BackBtnAD";
    case ADName::IntroBtnAD: return "IntroBtnAD";
    case ADName::OptionBtnAD: return "OptionBtnAD";
    case ADName::MessagePopAD: return "MessagePopAD";
    case ADName::TrainingStartAD: return "TrainingStartAD";
    case ADName::UnlockedPlaneAD: return "UnlockedPlaneAD";
    case ADName::ResumeGameAD: return "ResumeGameAD";
    case ADName::YesNoPopAD: return "YesNoPopAD";
    case ADName::RetryAD: return "RetryAD";
    case ADName::BriefContinueAD: return "BriefContinueAD";
    case ADName::AutoAD: return "AutoAD";
  }
  return "None";
}

void ADManager::BuildCallBacks() {
  callBackDictionary_.clear();
  // The enum has no value 4, so the loop from 0 to 12 makes 12 entries.
  for (int v = 0; v <= static_cast<int>(ADName::AutoAD); ++v)
    if (v != 4) callBackDictionary_[static_cast<ADName>(v)] = nullptr;
}

void ADManager::OnCreate() {
  // The second manager returns before registering, so the host's callback stays with the first.
  if (instance && instance != this) {
    Log::Warning("A second ADManager does not replace the first");
    return;
  }
  instance = this;
  BuildCallBacks();
  HostBridge::Register(*this, "Video_CallBack", [this](const std::string& arg) { Video_CallBack(arg); });
}

void ADManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ADManager::ShowAD(ADName adName, std::function<void()> callBack) {
  if (adName == ADName::None) return;
  if (!instance) {
    if (Engine* engine = Engine::CurrentOrNull()) {
      GameObject* object = engine->GetScene().CreateObject("ADManager");
      object->SetPersistent(true);
      object->AddComponent<ADManager>();
    } else {
      BuildCallBacks();
    }
  }
  currentAD_ = adName;
  // Stored only after the setup above, because BuildCallBacks empties the map.
  callBackDictionary_[adName] = std::move(callBack);
  ++requests_;
  HostBridge::Call(Name(adName));
}

void ADManager::Video_CallBack(const std::string& /*arg*/) {
  auto it = callBackDictionary_.find(currentAD_);
  if (it == callBackDictionary_.end() || !it->second) return;
  // Once: a host that reports the end twice must not pay out twice.
  std::function<void()> callBack = std::move(it->second);
  // Emptied before the call, so a callback that itself calls ShowAD does not lose the one it
  // stores.
  it->second = nullptr;
  callBack();
}

}  // namespace tv
