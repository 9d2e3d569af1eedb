#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class GameObject;
class Panel;
class UIAnchorAdjustPositionTween;

// Slides one screen in and out: every slide tween of the screen plays at once, and the screen
// stack hears when the last one of a slide has ended.
class ScreenTweenHandler : public Component {
 public:
  int TotalActiveTweens = 0;
  std::vector<Ref<UIAnchorAdjustPositionTween>> TweenObjects;
  // Marked static while the screen slides.
  std::vector<Ref<Panel>> TempStaticPanels;
  // The completion registered on the running tweens; TweenOut remembers its screen in it.
  struct TweenFinishCallback {
    bool IsTweenOut = false;
    Ref<GameObject> CallbackScreen;
    // One registration per running tween: the tween and its id in the tween's completion list.
    std::vector<std::pair<Ref<UIAnchorAdjustPositionTween>, uint64_t>> Registrations;
  };
  TweenFinishCallback TweenFinish;

  void TweenIn();
  void TweenOut(GameObject* CallbackScreen);
  // A slide-out has started and not ended (the screen stack queues open requests meanwhile).
  bool IsTweeningOut() const { return TotalActiveTweens > 0 && TweenFinish.IsTweenOut; }
  const std::string& Name() const;

  // A tween that can no longer finish (its object was switched off mid-slide) counts as done,
  // so the screen stack never waits for ever.
  void OnFrame() override;
  // The screen itself was switched off mid-slide (a force close): the slide ends now.
  void OnDeactivate() override;

 private:
  void Start(bool forward, GameObject* screen);
  void OneFinished(UIAnchorAdjustPositionTween* tween);
  // Tells the screen stack the slide has ended unless the scene is being torn down.
  void AllFinished(bool notify = true);
  void SetPanelsStatic(bool on);
};

}  // namespace tv
