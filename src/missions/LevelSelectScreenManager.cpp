/*
 * Follows the scroll position of the level pages and turns it into a current page, with its
 * indicator mark, neighbour buttons and saved setting. ScreenScrollMoved works out the page and
 * hands it to SetCurrentPage, while NextPage and PrevPage only move the panel. Pages have to be
 * registered in page order before the first scroll look, since their place in PageTransforms
 * serves as their page number and the remembered page is limited to their count.
 */
#include "missions/LevelSelectScreenManager.h"

#include <algorithm>
#include <cmath>

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/CenterOnChild.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/Widget.h"

namespace tv {

void LevelSelectScreenManager::OnActivate() { StartTask(FirstScrollLook()); }

Task LevelSelectScreenManager::FirstScrollLook() {
  co_await EndOfFrame{};
  ScreenScrollMoved();
}

void LevelSelectScreenManager::RegisterPage(Transform* page) {
  for (const Ref<GameObject>& t : PageTransforms)
    if (t.Get() == &page->GetGameObject()) return;  // a page filled again keeps its place
  PageTransforms.emplace_back(&page->GetGameObject());
}

void LevelSelectScreenManager::CenterOn(int PageID) {
  CenterOnChild* centre = PanelScrollCenter.Get();
  if (!centre || PageID < 0 || PageID >= static_cast<int>(PageTransforms.size())) return;
  if (GameObject* page = PageTransforms[static_cast<size_t>(PageID)].Get()) centre->CenterOn(&page->GetTransform());
}

void LevelSelectScreenManager::NextPage() {
  if (SetPageID + 1 < static_cast<int>(PageTransforms.size())) CenterOn(SetPageID + 1);
}

void LevelSelectScreenManager::PrevPage() {
  if (SetPageID - 1 >= 0) CenterOn(SetPageID - 1);
}

// Splits the 0 to 1 scroll range into equal shares, one per dot: with 4 dots, 0.2 gives page 0 and
// 0.5 gives page 2.
void LevelSelectScreenManager::ScreenScrollMoved() {
  const ProgressBar* bar = PanelScrollProgress.Get();
  const int dots = static_cast<int>(IndicatorPositions.size());
  if (!bar || dots <= 0) return;
  // At the far end the value is exactly 1, which would name a page past the last.
  const int page = std::min(static_cast<int>(std::floor(bar->Value() * static_cast<float>(dots))), dots - 1);
  if (page >= 0 && page < dots) SetCurrentPage(page);
}

void LevelSelectScreenManager::UpdatePageButtons(int PageID) {
  // The last page is counted from the dots, so with 4 dots page 3 hides the next button; a hidden
  // button's label keeps its old text.
  const int last = static_cast<int>(IndicatorPositions.size()) - 1;
  if (GameObject* prev = PreviousPageButton.Get()) prev->SetActive(PageID > 0);
  if (PageID > 0 && PreviousPageButtonLabel) PreviousPageButtonLabel->SetText("< " + GetPageName(PageID - 1));
  if (GameObject* next = NextPageButton.Get()) next->SetActive(PageID < last);
  if (PageID < last && NextPageButtonLabel) NextPageButtonLabel->SetText(GetPageName(PageID + 1) + " >");
}

void LevelSelectScreenManager::SetCurrentPage(int PageID) {
  LevelManager* lm = LevelManager::Instance;
  const bool loaded = lm && lm->HasLoadPageBeenSet;
  // Until the remembered page has been applied, a repeated page must pass this check, because the
  // jump to that page is made further down.
  if (PageID == SetPageID && loaded) return;
  SetPageID = PageID;
  if (TweenPosition* mark = CurrentIndicatorTweener.Get();
      mark && PageID >= 0 && PageID < static_cast<int>(IndicatorPositions.size()))
    if (Widget* dot = IndicatorPositions[static_cast<size_t>(PageID)].Get()) {
      // Starting from the mark's present value lets a move that is still running turn towards the
      // new dot without a jump.
      mark->From = mark->Value();
      mark->To = dot->GetTransform().LocalPosition();
      mark->ResetToBeginning();
      mark->PlayForward();
    }
  UpdatePageButtons(PageID);
  if (loaded) {
    if (SaveDataManager* sdm = SaveDataManager::Instance) {
      sdm->PlayerSettings.LevelSelectPageID = PageID;
      sdm->SaveSingle(SaveDataTypes::SavedData_Settings);
    }
    return;
  }
  if (!lm) return;
  // A page saved by a longer catalogue, or a damaged value, still lands on a page that exists.
  const int pages = static_cast<int>(PageTransforms.size());
  // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow, so 0 is used instead.
  lm->WantedLoadPageFromMemory = pages > 0 ? std::clamp(lm->WantedLoadPageFromMemory, 0, pages - 1) : 0;
  const int wanted = lm->WantedLoadPageFromMemory;
  MoveToPage(wanted);
  // This also ends the recursion below: the second call has PageID equal to wanted, sets the flag
  // and goes no deeper.
  if (PageID == wanted) lm->HasLoadPageBeenSet = true;
  // The jump normally reports the wanted page through the scroll position; a panel that did
  // not move (not laid out yet) must not leave the remembered page unset.
  if (!lm->HasLoadPageBeenSet) SetCurrentPage(wanted);
}

void LevelSelectScreenManager::MoveToPage(int PageID) {
  CenterOnChild* centre = PanelScrollCenter.Get();
  if (!centre) return;
  // The raised strength applies to this one centring call; putting it back keeps NextPage and
  // PrevPage, which share CenterOn, on the normal spring.
  const float strength = centre->SpringStrength;
  centre->SpringStrength = Mathf::MaxValue;
  CenterOn(PageID);
  centre->SpringStrength = strength;
}

std::string LevelSelectScreenManager::GetPageName(int PageID) const {
  const LevelManager* lm = LevelManager::Instance;
  if (!lm || PageID < 0 || PageID >= static_cast<int>(lm->PageNames.size())) return "unknown";
  return Format::ToLower(lm->PageNames[static_cast<size_t>(PageID)]);
}

}  // namespace tv
