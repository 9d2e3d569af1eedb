/*
 * Fills the panel for the selected aircraft and decides what its main button does. New values go
 * into the Cached fields, the panel slides out, and the end of that slide calls ShowWindow, which
 * fills the widgets from the cache and slides the panel back in. The cached flags pick both the
 * labels and the branch a click takes, while the aircraft acted on comes from PlaneManager's
 * SelectedPlaneID.
 */
#include "roster/RightPlaneInfoHandler.h"

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TweenPosition.h"
#include "roster/PlaneManager.h"
#include "roster/PlaneUnlockedPopupManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/UIAnchorAdjustPositionTween.h"

namespace tv {

namespace {
// Null when the anchor tween or the position tween inside it is missing. A non-null result
// therefore also proves that SelfTween is there, which the callers rely on when they use it
// straight afterwards.
TweenPosition* SlideOf(const Ref<UIAnchorAdjustPositionTween>& tween) {
  UIAnchorAdjustPositionTween* t = tween.Get();
  return t ? t->SelfPosTween.Get() : nullptr;
}

// The rating is not clamped: 0.75 puts the bar's right edge at three quarters, and a value outside
// 0..1 goes to the anchor as it is.
void SetRating(Widget* bar, float rating) {
  if (!bar) return;
  bar->RightAnchor.Relative = rating;
  bar->UpdateAnchors();
}

// Switches the label's whole object. An empty text keeps what the label already says, which is how
// the buy button keeps its own caption.
void Show(Label* label, bool shown, const std::string& text = {}) {
  if (!label) return;
  label->GetGameObject().SetActive(shown);
  if (shown && !text.empty()) label->SetText(text);
}

void SaveLastUsed(int plane) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm) return;
  sdm->PlayerAnalytics.LastUsedPlaneID = plane;
  sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
}

// No save store or an empty list counts as untrained, which makes OwnedClicked start the training
// of aircraft 0.
bool StarterTrained() {
  const SaveDataManager* sdm = SaveDataManager::Instance;
  return sdm && !sdm->PlaneInfo.empty() && sdm->PlaneInfo[0].HasCompletedTraining;
}
}  // namespace

// AlreadySlidOut is true when ShowWindow passes the cached values back in: the widgets are filled
// without a slide, and TimesSet does not count it as a new selection.
void RightPlaneInfoHandler::SetValues(const PlaneInfo& Values, bool AlreadySlidOut) {
  if (AlreadySlidOut) {
    CacheValues(Values);
    Fill();
    return;
  }
  CacheValues(Values);
  ++TimesSet;
  TweenPosition* slide = SlideOf(SelfTween);
  if (!slide || !SelfTween->IsActiveAndEnabled()) {
    Fill();  // nothing to slide: the panel shows the selection at once
    return;
  }
  // Registered once per slide-out: a second selection during the slide finds its callback still
  // listed and only replaces the cached values. The callback reaches the panel through a Ref it
  // tests, in case the panel is gone when the slide ends.
  if (showOnFinish_ == 0 || !slide->OnFinished.Contains(showOnFinish_)) {
    Ref<RightPlaneInfoHandler> self(this);
    showOnFinish_ = slide->OnFinished.Add([self] {
      if (RightPlaneInfoHandler* h = self.Get()) h->ShowWindow();
    });
  }
  HideWindow();
}

void RightPlaneInfoHandler::CacheValues(const PlaneInfo& v) {
  CachedPlaneTitle = v.Title;
  CachedTotalSeats = v.Seats;
  CachedIsOwned = v.Owned;
  CachedHasCompletedTraining = v.Trained;
  CachedIsForSale = v.ForSale;
  CachedIsRewardOnly = v.RewardOnly;
  CachedShortLockMessage = v.ShortLockMessage;
  CachedSpeedValue = v.Speed;
  CachedHandlingValue = v.Handling;
  CachedWeightValue = v.Weight;
  CachedFuelValue = v.Fuel;
  CachedLongLockMessage = v.LongLockMessage;
  CachedPrice = v.Price;
}

// Returns a copy, because ShowWindow hands it to SetValues, which writes the same Cached fields.
// The designated initializers must follow PlaneInfo's declaration order; a new field has to be
// added here and in CacheValues, or it is lost on the way through ShowWindow.
RightPlaneInfoHandler::PlaneInfo RightPlaneInfoHandler::CachedValues() const {
  return {.Title = CachedPlaneTitle,
          .Seats = CachedTotalSeats,
          .Owned = CachedIsOwned,
          .Trained = CachedHasCompletedTraining,
          .ForSale = CachedIsForSale,
          .RewardOnly = CachedIsRewardOnly,
          .ShortLockMessage = CachedShortLockMessage,
          .Speed = CachedSpeedValue,
          .Handling = CachedHandlingValue,
          .Weight = CachedWeightValue,
          .Fuel = CachedFuelValue,
          .LongLockMessage = CachedLongLockMessage,
          .Price = CachedPrice};
}

void RightPlaneInfoHandler::HideWindow() {
  TweenPosition* slide = SlideOf(SelfTween);
  if (!slide) return;
  // Both directions share one tween, so the curve is set before each play.
  slide->Curve = OutAnimationCurve;
  SelfTween->PlayTween(false);
}

void RightPlaneInfoHandler::ShowWindow() {
  SetValues(CachedValues(), true);
  TweenPosition* slide = SlideOf(SelfTween);
  if (!slide) return;
  slide->Curve = InAnimationCurve;
  // Removed before the slide back in starts; left registered, the end of that slide could call
  // ShowWindow again. This normally runs from inside the callback itself, so OnFinished has to
  // allow removal while it is calling its listeners.
  if (showOnFinish_ != 0) slide->OnFinished.Remove(showOnFinish_);
  showOnFinish_ = 0;
  SelfTween->PlayTween(true);
}

void RightPlaneInfoHandler::Fill() {
  if (Label* l = PlaneTitleLabel.Get()) l->SetText(CachedPlaneTitle);
  SetRating(SpeedValueWidget.Get(), CachedSpeedValue);
  SetRating(HandlingValueWidget.Get(), CachedHandlingValue);
  SetRating(WeightValueWidget.Get(), CachedWeightValue);
  SetRating(FuelValueWidget.Get(), CachedFuelValue);
  if (Label* l = TotalSeatsLabel.Get()) l->SetText(" 座位: " + std::to_string(CachedTotalSeats) + " ");
  // Each branch sets all three labels, since their objects keep the state the previous aircraft
  // left. Reward-only wins over for sale: an aircraft that is not owned and has both flags shows
  // the short lock message and no price.
  if (CachedIsOwned) {
    Show(BuyButtonLabel.Get(), false);
    Show(PriceLabel.Get(), false);
    Show(PlayButtonLabel.Get(), true, CachedHasCompletedTraining ? "开始" : "开始\n训练");
  } else if (!CachedIsForSale || CachedIsRewardOnly) {
    Show(BuyButtonLabel.Get(), false);
    Show(PriceLabel.Get(), false);
    Show(PlayButtonLabel.Get(), true, CachedShortLockMessage);
  } else {
    Show(BuyButtonLabel.Get(), true);
    Show(PriceLabel.Get(), true, "[459F49]金钱[-] [FFCA28]" + Format::Thousands(CachedPrice) + "[-]");
    Show(PlayButtonLabel.Get(), false);
  }
}

// A trained aircraft flies the active level. An untrained one gets the train-or-skip popup, but
// only once aircraft 0 is trained; until then the click starts aircraft 0's training, whichever
// aircraft is selected.
void RightPlaneInfoHandler::OwnedClicked() {
  PlaneManager* planes = PlaneManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  const int plane = planes ? planes->SelectedPlaneID : -1;
  if (plane < 0 || !lm) return;
  if (CachedHasCompletedTraining) {
    lm->PrepareMission(plane, lm->ActiveLevelID);
    SaveLastUsed(plane);
  } else if (StarterTrained()) {
    if (PlaneUnlockedPopupManager::Instance) PlaneUnlockedPopupManager::Instance->SetValues(plane);
  } else {
    lm->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
    lm->PrepareTrainingMission(0);
  }
}

void RightPlaneInfoHandler::ButtonClicked() {
  if (CachedIsOwned) {
    OwnedClicked();
    return;
  }
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  if (CachedIsForSale && !CachedIsRewardOnly) {
    PlaneManager* planes = PlaneManager::Instance;
    // When the price cannot be afforded, this method does nothing further itself. Otherwise it
    // only asks: no purchase is made here, and the PurchasePlane type tells the question popup
    // what is being answered.
    if (!planes || !planes->CanAffordPlanePrice(planes->SelectedPlaneID)) return;
    if (QuestionPopupManager::Instance)
      QuestionPopupManager::Instance->SetValues("购买飞机?",
                                                "你想要解锁飞机花费 [c][FF3333]" + CachedPlaneTitle +
                                                    "[-][/c]\n\nfor 金钱:[c]" + Format::Thousands(CachedPrice) +
                                                    "[/c]?",
                                                QuestionPopupManager::QuestionTypes::PurchasePlane, "是", "否");
  } else if (CachedIsForSale) {
    if (popup) popup->SetValues("飞机上锁!!", CachedLongLockMessage, "点击继续!", false);
  } else if (popup) {
    popup->SetValues("飞机上锁!", CachedLongLockMessage, "点击继续!", false);
  }
}

}  // namespace tv
