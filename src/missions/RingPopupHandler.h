/*
 * Declares the ring progress popup, which is reached through Instance and remembers between
 * showing and closing whether it asked for a pause.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Sprite;
class Widget;

// The ring hunt's progress: a bar to 100 with a checkpoint at every 25 rings, ticked once its
// reward is earned.
class RingPopupHandler : public Component {
 public:
  static constexpr int Checkpoints = 4;
  static inline RingPopupHandler* Instance = nullptr;
  Ref<GameObject> MessageContainer;
  Ref<Widget> ProgressBarInner;
  // Entry i in each of these lists, and in the label lists below, belongs to the checkpoint at 25
  // * (i + 1) rings.
  std::vector<Ref<Sprite>> ProgressBarCheckpointOuter, ProgressBarCheckpointInner, Checkmarks;
  std::vector<Ref<Label>> TotalRingLabels, EarnedLabels;
  Color ProgressBarGreenColor = Color(0.3f, 0.85f, 0.35f, 1);
  Color ProgressBarRedColor = Color(0.85f, 0.25f, 0.2f, 1);
  std::string ProgressBarTickSpriteName = "tick";
  std::string ProgressBarCrossSpriteName = "cross";
  bool PauseStateBeforeMessage = false;
  // Tells Close to restore the pause state; PauseStateBeforeMessage has meaning only while this is
  // true.
  bool WantedPauseStateChange = false;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    // A newer popup may have taken Instance over already, and the old one must not clear it.
    if (Instance == this) Instance = nullptr;
  }

  void ShowRingPopup(bool PauseUntilDismiss);
  void Close();
  void UpdateRingStats();
  bool IsShowing() const { return MessageContainer && MessageContainer->ActiveSelf(); }
};

}  // namespace tv
