#pragma once
#include <functional>
#include <map>

#include "platform/scene/Component.h"

namespace tv {

// Advert show points. The host application shows the adverts; the game only asks at fixed
// points, by name, and never learns whether one was shown. The manager lives on the persistent
// "ADManager" object, made on the first request; the host calls back "Video_CallBack" on it
// when the advert of the last request is done.
class ADManager : public Component {
 public:
  enum class ADName {
    None = 0,
    BackBtnAD = 1,
    IntroBtnAD = 2,
    OptionBtnAD = 3,
    MessagePopAD = 5,
    TrainingStartAD = 6,
    UnlockedPlaneAD = 7,
    ResumeGameAD = 8,
    YesNoPopAD = 9,
    RetryAD = 10,
    BriefContinueAD = 11,
    AutoAD = 12
  };
  static const char* Name(ADName ad);

  static inline ADManager* instance = nullptr;

  // The last show point asked for (None before any).
  static ADName CurrentAD() { return currentAD_; }
  // Asks the host for the advert of a show point; None is ignored. The callback replaces the
  // one stored for that show point (also by none).
  static void ShowAD(ADName adName, std::function<void()> callBack = {});
  // How many requests have been made (tests tell two requests of one show point apart).
  static int Requests() { return requests_; }

  // From the host: runs the stored callback of the last request, once.
  void Video_CallBack(const std::string& arg);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static void BuildCallBacks();
  static inline ADName currentAD_ = ADName::None;
  static inline int requests_ = 0;
  static inline std::map<ADName, std::function<void()>> callBackDictionary_;
};

}  // namespace tv
