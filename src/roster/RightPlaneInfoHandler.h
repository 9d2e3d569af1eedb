#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/widgets/Tweener.h"

namespace tv {

class Label;
class UIAnchorAdjustPositionTween;
class Widget;

// The plane select screen's information panel. A new selection slides the panel out and back in
// with the new contents; values given while it slides out are the ones it shows.
class RightPlaneInfoHandler : public Component {
 public:
  Ref<UIAnchorAdjustPositionTween> SelfTween;
  AnimationCurve InAnimationCurve, OutAnimationCurve;
  Ref<Label> PlaneTitleLabel;
  // Rating bars: the right anchor's relative position is the rating 0..1.
  Ref<Widget> SpeedValueWidget, HandlingValueWidget, WeightValueWidget, FuelValueWidget;
  Ref<Label> TotalSeatsLabel;
  Ref<Label> BuyButtonLabel, PriceLabel, PlayButtonLabel;

  std::string CachedPlaneTitle, CachedShortLockMessage, CachedLongLockMessage;
  float CachedSpeedValue = 0, CachedHandlingValue = 0, CachedWeightValue = 0, CachedFuelValue = 0;
  int CachedTotalSeats = 0, CachedPrice = 0;
  bool CachedIsOwned = false, CachedHasCompletedTraining = false, CachedIsForSale = false, CachedIsRewardOnly = false;
  // How many selections the panel has been given (the panel slides once per selection).
  int TimesSet = 0;

  // One selection's contents, in the order the roster hands them over.
  struct PlaneInfo {
    std::string Title;
    int Seats = 0;
    bool Owned = false, Trained = false, ForSale = false, RewardOnly = false;
    std::string ShortLockMessage;
    float Speed = 0, Handling = 0, Weight = 0, Fuel = 0;
    std::string LongLockMessage;
    int Price = 0;
  };
  void SetValues(const PlaneInfo& Values, bool AlreadySlidOut);
  void CacheValues(const PlaneInfo& Values);
  PlaneInfo CachedValues() const;
  void HideWindow();
  void ShowWindow();
  // The panel's main button: play, train, buy or explain the lock, by the cached flags.
  void ButtonClicked();

 private:
  void Fill();
  void OwnedClicked();
  uint64_t showOnFinish_ = 0;  // ShowOnFinishDelegate's registration on the slide's tween
};

}  // namespace tv
