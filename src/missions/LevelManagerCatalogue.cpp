// The level catalogue: kinds, locks, page and icon summaries, and the queries other subsystems ask.
#include <cmath>

#include "missions/LevelManager.h"
#include "missions/LevelSelectIconDataHandler.h"
#include "missions/LevelSelectionPageHandler.h"
#include "missions/MenuLevelButtonHandler.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "shell/GameManager.h"
#include "ui/MessagePopupHandler.h"

namespace tv {

namespace {
// Where a level sits on its page, 1 .. perPage (0 for the tutorial and for no pages at all).
int SlotOnPage(int id, int perPage) { return id <= 0 || perPage <= 0 ? 0 : (id - 1) % perPage + 1; }

// The saved progress of a level, or null when the records are shorter than the catalogue.
const LevelDataStore* SavedLevel(int id) {
  // The result points into LevelInfo itself, so it holds only until that vector is resized; use it
  // at once and do not store it.
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm || id < 0 || id >= static_cast<int>(sdm->LevelInfo.size())) return nullptr;
  return &sdm->LevelInfo[static_cast<size_t>(id)];
}
}  // namespace

// Level 0 is an entry of Levels but sits on no page, and the division drops the remainder: 41
// entries (IDs 0 to 40) at four per page make 10 pages.
int LevelManager::GetTotalPages() const {
  return LevelsPerPage > 0 ? static_cast<int>(Levels.size()) / LevelsPerPage : 0;
}

// A level outside the catalogue has no kind.
bool LevelManager::IsFirstLevelOfScreen(int id) const { return ValidLevel(id) && SlotOnPage(id, LevelsPerPage) == 1; }

// With four levels per page these are levels 3, 7, 11 and so on. The slot is fixed, so with fewer
// than three per page no level qualifies.
bool LevelManager::IsLevelBossLevel(int id) const { return ValidLevel(id) && SlotOnPage(id, LevelsPerPage) == 3; }

// The fourth slot: levels 4, 8, 12 and so on at four per page.
bool LevelManager::IsLevelFreeFlight(int id) const { return ValidLevel(id) && SlotOnPage(id, LevelsPerPage) == 4; }

bool LevelManager::IsLevelCompleted(int id) const {
  // Comes before the record lookup, so with the debug flag even an ID without a saved record reads
  // as completed.
  if (DebugUnlockAllLevels) return true;
  if (const LevelDataStore* rec = SavedLevel(id)) return rec->HasCompleted;
  Log::Info(std::to_string(id) + " does not exist in the LevelInfo!");
  return false;
}

bool LevelManager::IsPageLocked(int page) const {
  // Must come before the last-page rule: with a single page, page 0 is also the last one and would
  // otherwise be locked.
  if (page <= 0) return false;
  if (page >= GetTotalPages() - 1) return true;  // the last page never opens
  // A page opens with the boss level of the page before it: page 2 at four per page asks for level
  // (2 - 1) * 4 + 3 = 7.
  return !IsLevelCompleted((page - 1) * LevelsPerPage + 3);
}

// The order of the tests matters. A locked page locks everything on it; on an open page the boss
// level is open at once, the free flight depends on stars alone, and the first level is open.
bool LevelManager::IsLevelLocked(int id) const {
  if (DebugUnlockAllLevels) return false;
  if (IsPageLocked(PageOf(id))) return true;
  if (IsLevelBossLevel(id)) return false;
  if (IsLevelFreeFlight(id)) {
    // Without a GameManager no stars are counted, so only a free flight that requires none is
    // open.
    int stars = GameManager::Instance ? GameManager::Instance->TotalStarsEarned : 0;
    return stars < GetStarsRequiredToUnlock(id);
  }
  if (IsFirstLevelOfScreen(id)) return false;
  // At four per page this is the rule for the second slot: level 6 waits for level 5.
  return !IsLevelCompleted(id - 1);
}

// Counts completed boss levels, so it is 0 at the start although page 0 is already open.
int LevelManager::TotalScreensUnlocked() const {
  int n = 0;
  for (int i = 1; i < static_cast<int>(Levels.size()); ++i)
    if (IsLevelBossLevel(i) && IsLevelCompleted(i)) ++n;
  return n;
}

int LevelManager::GetStarsRequiredToUnlock(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].FreeFlightReqStars : 0;
}
std::string LevelManager::GetLevelName(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].LevelName : std::string();
}
std::string LevelManager::GetSpriteName(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].Icon : std::string();
}
int LevelManager::GetRewardPerStar(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].RewardPerStar : 0;
}

// Adds up seconds; levels without a saved record add nothing.
float LevelManager::GetTotalTimeInAllFreeFlights() const {
  float t = 0;
  for (int i = 0; i < static_cast<int>(Levels.size()); ++i)
    if (const LevelDataStore* rec = SavedLevel(i); rec && IsLevelFreeFlight(i)) t += rec->TotalTimePlayed;
  return t;
}

// A saved record alone is not enough, since it may belong to a level never tried; at least one
// attempt is needed.
bool LevelManager::HasEnteredAnyFreeFlight() const {
  for (int i = 0; i < static_cast<int>(Levels.size()); ++i)
    if (const LevelDataStore* rec = SavedLevel(i); rec && IsLevelFreeFlight(i) && rec->TotalAttempts > 0) return true;
  return false;
}

void LevelManager::CalculateLevelPageInfo(int P, LevelSelectionPageHandler& handler) {
  // A page without an entry in PageNames still gets its summary, under a placeholder name.
  std::string name = P >= 0 && P < static_cast<int>(PageNames.size()) ? PageNames[static_cast<size_t>(P)] : "Unknown";
  int stars = 0, money = 0, attempts = 0;
  float seconds = 0;
  for (int i = 1; i <= LevelsPerPage; ++i) {
    // Slots count from 1 because level 0 is on no page: page 1 at four per page covers levels 5 to
    // 8. A missing record leaves the sums as they are.
    if (const LevelDataStore* rec = SavedLevel(i + P * LevelsPerPage)) {
      stars += rec->StarsUnlocked;
      seconds += rec->TotalTimePlayed;
      money += rec->TotalMoneyEarned;
      attempts += rec->TotalAttempts;
    }
  }
  // Rounded down to whole minutes, then split for the handler: 7500 seconds are 125 minutes,
  // passed as 2 hours and 5 minutes.
  int minutes = static_cast<int>(std::floor(seconds / 60.0f));
  // The star maximum allows three stars for every level of the page but one: 3 * 4 - 3 = 9 at four
  // per page.
  handler.SetValues(P, name, IsPageLocked(P), LevelSelectContainer.Get(), 3 * LevelsPerPage - 3, stars, minutes / 60,
                    minutes % 60, money, attempts);
}

void LevelManager::CalculateLevelIconInfo(int LevelID, GameObject* icon) {
  if (!icon || !ValidLevel(LevelID)) return;
  const LevelData& d = Levels[static_cast<size_t>(LevelID)];
  const LevelDataStore* rec = SavedLevel(LevelID);
  std::string text = d.LevelName;
  if (DebugLevelSelectShowStats && rec)
    text = "Completed: " + Format::Bool(rec->HasCompleted) + "\n" + "Attempts: " + std::to_string(rec->TotalAttempts) +
           "\n" + "Money Earned: " + std::to_string(rec->TotalMoneyEarned) + "\n" +
           "Time Played: " + Format::Float(rec->TotalTimePlayed);
  // A level without a saved record is shown with no stars and no time, and the last argument is
  // true for it just as for a level with no attempts.
  if (auto* data = icon->GetComponent<LevelSelectIconDataHandler>())
    data->SetValues(d.Icon, text, rec ? rec->StarsUnlocked : 0, d.FreeFlightReqStars, d.BaseReward,
                    IsLevelLocked(LevelID), IsLevelFreeFlight(LevelID), rec ? rec->TotalTimePlayed : 0,
                    IsLevelBossLevel(LevelID), !rec || rec->TotalAttempts <= 0);
  else
    Log::Warning("Level icon \"" + icon->Name() + "\" has no LevelSelectIconDataHandler");
  // Set even when the data handler is missing, so the tile still carries the right level.
  if (auto* button = icon->GetComponent<MenuLevelButtonHandler>()) button->LevelID = LevelID;
}

void LevelManager::FillPage(int P, LevelSelectionPageHandler& handler) {
  CalculateLevelPageInfo(P, handler);
  const std::vector<Ref<GameObject>>& icons = handler.GetIcons(LevelsPerPage);
  for (int i = 1; i <= static_cast<int>(icons.size()); ++i) {
    // On page 2 at four per page, the third icon stands for level 3 + 2 * 4 = 11 and is read from
    // icons[2].
    const int id = i + P * LevelsPerPage;
    // A page template with more icons than the catalogue has levels leaves the rest as they are.
    if (!ValidLevel(id)) continue;
    GameObject* icon = icons[static_cast<size_t>(i - 1)].Get();
    // One name per level, so scripts and logs can tell the tiles apart.
    if (icon) icon->SetName("Level_" + std::to_string(id));
    // A null icon is passed on as it is; the callee returns early on it.
    CalculateLevelIconInfo(id, icon);
  }
}

void LevelManager::GenerateLevelList() {
  GeneratedPageHandlers.clear();
  // Only logged, with no early return: GetTotalPages is 0 in this case, so the loop makes no page,
  // and the list still counts as generated.
  if (LevelsPerPage <= 0) Log::Error("LevelManager.LevelsPerPage is " + std::to_string(LevelsPerPage) + "; no pages");
  Transform* parent = LevelSelectContainer ? &LevelSelectContainer->GetTransform() : nullptr;
  for (int p = 0; p < GetTotalPages(); ++p) {
    // Without a template a bare object stands in for the page, and the handler it lacks is added
    // below.
    GameObject* page = LevelSelectPageTemplate ? GetScene().Instantiate(LevelSelectPageTemplate, parent)
                                               : GetScene().CreateObject("", parent);
    page->SetName("LevelPage_" + std::to_string(p));
    auto* handler = page->GetComponent<LevelSelectionPageHandler>();
    if (!handler) handler = page->AddComponent<LevelSelectionPageHandler>();
    // Added in page order, so the index is the page number; UpdateLevelList relies on this.
    GeneratedPageHandlers.emplace_back(handler);
    FillPage(p, *handler);
  }
  LevelSelectGenerated = true;
}

// Refills the existing pages in place after progress has changed, without creating objects; a page
// whose handler is gone is skipped.
void LevelManager::UpdateLevelList() {
  for (size_t p = 0; p < GeneratedPageHandlers.size(); ++p)
    if (auto* h = GeneratedPageHandlers[p].Get()) FillPage(static_cast<int>(p), *h);
}

void LevelManager::OnEnterLevelSelection() {
  HasLoadPageBeenSet = false;
  // The page to open comes from the saved settings, or is page 0 without a save manager. The flag
  // cleared above marks it as not yet applied.
  WantedLoadPageFromMemory =
      SaveDataManager::Instance ? SaveDataManager::Instance->PlayerSettings.LevelSelectPageID : 0;
  if (DebugUnlockAllLevels && MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues("Debug mode!", "All levels are unlocked in this build for testing!",
                                             "Tap to continue!", false);
}

}  // namespace tv
