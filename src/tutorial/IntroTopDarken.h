#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Tweener;

// The intro's notes, one after another: the first waits for a tap, the next three follow as
// their tweens finish; then the notes are gone.
class IntroTopDarken : public Component {
 public:
  static inline IntroTopDarken* Instance = nullptr;
  std::vector<Ref<Tweener>> NoteTweens;
  Ref<GameObject> TapToContinue;
  int CurTweenStage = 0;
  bool WaitingForClick = false;
  bool IsActive = false;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnFocus(bool HasFocus) override;

  void ResetIntro();
  void OnClick();

 private:
  void StartStage();
  void NextStage();
  uint64_t finishId_ = 0;
};

}  // namespace tv
