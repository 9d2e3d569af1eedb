#include "host/ADManager.h"

#include <string>

#include "platform/core/Log.h"

namespace tv {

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

void ADManager::ShowAD(ADName adName, std::function<void()> callBack) {
  if (adName == ADName::None) return;
  currentAD_ = adName;
  callBackDictionary_[adName] = std::move(callBack);
  ++requests_;
  // The desktop has no host application to show it.
  Log::Debug(std::string("Advert requested: ") + Name(adName));
}

}  // namespace tv
