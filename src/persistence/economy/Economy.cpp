/*
 * Keeps the coin balance in SaveDataManager's CoinInfo and brings the top-bar labels in line with
 * it. GiveCoins and RemoveCoins change the balance, then OnCoinValueChanged saves it and tells the
 * coins label, which counts towards the new value in OnFrame. The rings and stars labels have no
 * animation: their text is built from the current total when their update method is called.
 */
#include <cmath>
#include <limits>

#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/TotalHandlers.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/widgets/Label.h"
#include "shell/GameManager.h"

namespace tv {

void CoinsManager::OnCreate() {
  Instance = this;
  SDMRef = SaveDataManager::Instance;
}

// A balance equal to Amount is enough. Without a SaveDataManager the answer is false, so a
// purchase is turned down and not made for free.
bool CoinsManager::HasEnoughCoins(int Amount) const {
  return SaveDataManager::Instance && SaveDataManager::Instance->CoinInfo >= Amount;
}

void CoinsManager::GiveCoins(int Amount) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  TV_ERR_FAIL_COND_MSG(!sdm, "CoinsManager: no SaveDataManager to add coins to");
  // Subtracting from the maximum tests for overflow without causing it. With a balance 10 below
  // the maximum, a gift of 20 is dropped whole, not cut to 10.
  if (Amount > 0 && sdm->CoinInfo <= std::numeric_limits<int>::max() - Amount) sdm->CoinInfo += Amount;
  OnCoinValueChanged(false);
}

void CoinsManager::RemoveCoins(int Amount) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  TV_ERR_FAIL_COND_MSG(!sdm, "CoinsManager: no SaveDataManager to take coins from");
  // A price above the balance takes nothing: 50 coins less 80 leaves 50. No result is returned, so
  // a caller asks HasEnoughCoins first.
  if (Amount > 0 && sdm->CoinInfo - Amount >= 0) sdm->CoinInfo -= Amount;
  OnCoinValueChanged(false);
}

void CoinsManager::OnCoinValueChanged(bool InstantSet) {
  if (SaveDataManager::Instance) SaveDataManager::Instance->SaveSingle(SaveDataTypes::SavedData_Coins);
  if (TotalCoinsLabelHandler) TotalCoinsLabelHandler->UpdateTotalCoinsLabel(InstantSet);
}

void TotalCoinsHandler::Write() {
  // The count-up is a float; once it is done the label shows the balance itself, exactly.
  const int64_t shown = LerpProgress >= 1 ? WantedBalance : static_cast<int64_t>(std::llround(CurLerpValue));
  LabelText = ":[FFFFFF]" + Format::Thousands(shown) + "[-]";
  if (Label* l = SelfUILabel.Get()) l->SetText(LabelText);
}

void TotalCoinsHandler::UpdateTotalCoinsLabel(bool InstantSet) {
  WantedBalance = SaveDataManager::Instance ? SaveDataManager::Instance->CoinInfo : 0;
  // A float holds whole numbers exactly only up to 16777216, which is why WantedBalance keeps the
  // integer for the final text.
  WantedValue = static_cast<float>(WantedBalance);
  if (InstantSet) {
    CurLerpValue = WantedValue;
    LerpProgress = 1;
    Write();
  } else {
    // CurLerpValue is left alone, so the count starts from the number now on screen, even in the
    // middle of an earlier count.
    LerpProgress = 0;
  }
}

void TotalCoinsHandler::OnFrame() {
  if (LerpProgress >= 1) return;
  // Real time: the count-up also runs during a pause and ends after 5 s.
  LerpProgress = std::fmin(1.0f, LerpProgress + Time::UnscaledDeltaTime() / 5.0f);
  // Each step starts from the last value, not from a fixed start, so the count speeds up and then
  // settles. From 0 to 1000 with two frames of 0.5 s, progress 0.1 gives 100, then 0.2 gives 100 +
  // 900 * 0.2 = 280.
  CurLerpValue = CurLerpValue + (WantedValue - CurLerpValue) * LerpProgress;
  Write();
}

void TotalRingsHandler::UpdateTotalRingsLabel() {
  int rings = SaveDataManager::Instance ? SaveDataManager::Instance->PlayerAnalytics.TotalRingsCollected : 0;
  LabelText = ": [FFFFFF]" + std::to_string(rings) + " / 100[-]";
  if (Label* l = SelfUILabel.Get()) l->SetText(LabelText);
}

void TotalStarsHandler::UpdateTotalStarsLabel() {
  int stars = GameManager::Instance ? GameManager::Instance->TotalStarsEarned : 0;
  LabelText = ": [FFFFFF]" + std::to_string(stars) + "[-]";
  if (Label* l = SelfUILabel.Get()) l->SetText(LabelText);
}

}  // namespace tv
