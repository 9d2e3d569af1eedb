/*
 * Answers which aircraft a mission allows, what each costs and who owns it, and drives the plane
 * select screen from those answers. Fixed data sits in Planes and saved state in the save
 * manager's PlaneInfo, both indexed by the same aircraft id. Init builds the icon row and grants
 * aircraft 0. OnEnterPlaneSelection then refreshes the icons and picks one through SelectPlane,
 * which shows the model, fills the information panel and marks the icon. The other managers are
 * tested for null before use, so a scene may lack some of them.
 */
#include "roster/PlaneManager.h"

#include <algorithm>
#include <initializer_list>

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/Discounts.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/widgets/CenterOnChild.h"
#include "platform/widgets/Table.h"
#include "roster/PlaneSelectIconDataHandler.h"
#include "roster/PlaneUnlockedPopupManager.h"
#include "roster/RightPlaneInfoHandler.h"
#include "shell/GameManager.h"
#include "ui/AutoScrollUntilTouched.h"
#include "ui/MessagePopupHandler.h"

namespace tv {

namespace {
struct Restriction {
  int Level;
  std::initializer_list<int> Allowed;
};
// IsPlaneUsable takes the first row whose level matches, so a second row for the same level would
// have no effect. A level without a row, such as 5 or 37, accepts every aircraft. Rows outside
// levels 3 to 40 would not be reached.
const Restriction kRestrictions[] = {
    {3, {9}},      {4, {0, 9}},
    {7, {7}},      {8, {0, 7, 9}},
    {11, {1}},     {12, {0, 1, 7, 9}},
    {15, {2}},     {16, {0, 1, 2, 7, 9}},
    {19, {3}},     {20, {0, 1, 2, 7, 9, 11}},
    {23, {0, 11}}, {24, {0, 1, 2, 3, 7, 9, 11}},
    {27, {10}},    {28, {0, 1, 2, 3, 4, 7, 9, 11}},
    {31, {3}},     {32, {0, 1, 2, 3, 4, 7, 9, 11}},
    {35, {6, 8}},  {36, {0, 1, 2, 3, 4, 6, 7, 8, 9, 11}},
};
// Bounds come from the saved list, not from Planes, so an aircraft can have data but no record;
// callers must handle null. The pointer goes into the vector and must not be kept across a resize.
PlaneDataStore* Record(int id) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm || id < 0 || id >= static_cast<int>(sdm->PlaneInfo.size())) return nullptr;
  return &sdm->PlaneInfo[static_cast<size_t>(id)];
}
}  // namespace

void PlaneManager::OnCreate() {
  Instance = this;
  TotalPlanes = static_cast<int>(Planes.size());
}

void PlaneManager::Init() {
  TotalPlanes = static_cast<int>(Planes.size());
  OriginalPos.clear();
  OriginalRot.clear();
  // A missing model still gets a default pose, which keeps both pose lists on the same index as
  // PlaneSelectModels.
  for (auto& m : PlaneSelectModels) {
    OriginalPos.push_back(m ? m->GetTransform().Position() : Vector3{});
    OriginalRot.push_back(m ? m->GetTransform().Rotation() : Quaternion{});
  }
  GeneratePlaneList();
  PlaneDataStore* first = Record(0);
  // The ownership test matters because each grant adds one to the unlocked total; without it every
  // Init would count the starter again.
  if (first && !first->IsOwned) SilentPurchaseMarkUsedPlane(0);
}

// Level 4 lists 0 and 9, so aircraft 9 passes and aircraft 1 does not. The id itself is not
// range-checked: on an open level even -1 passes, so SelectPlane checks the range separately.
bool PlaneManager::IsPlaneUsable(int LevelID, int PlaneID) const {
  if (LevelID < 3 || LevelID > 40) return true;
  for (auto& r : kRestrictions)
    if (r.Level == LevelID) return std::find(r.Allowed.begin(), r.Allowed.end(), PlaneID) != r.Allowed.end();
  return true;
}

// Returns the lowest allowed id, owned or not: level 8 allows 0, 7 and 9 and gives 0. The -1 for
// no match can go straight to SelectPlane, which takes it as no selection.
int PlaneManager::GetFirstUsablePlane(int LevelID) const {
  for (int i = 0; i < TotalPlanes; ++i)
    if (IsPlaneUsable(LevelID, i)) return i;
  return -1;
}

bool PlaneManager::CanAffordAnyUsablePlanes(int LevelID) {
  if (DebugAllPlanesFree) return true;
  // Ownership is tested before price, so an owned aircraft counts however few coins are left.
  for (int i = 0; i < TotalPlanes; ++i)
    if (IsPlaneUsable(LevelID, i) && (DoesOwnPlane(i) || CanAffordPlanePrice(i))) return true;
  return false;
}

bool PlaneManager::DoesOwnPlane(int ID) const {
  const PlaneDataStore* r = Record(ID);
  return r && r->IsOwned;
}

bool PlaneManager::HasCompletedTraining(int ID) const {
  const PlaneDataStore* r = Record(ID);
  return r && r->HasCompletedTraining;
}

bool PlaneManager::IsRequiredPlaneLevel(int ID) const {
  if (!ValidId(ID)) return false;
  // Without a level manager the count is 0, and only aircraft with a required level of 0 or below
  // pass.
  int unlocked = LevelManager::Instance ? LevelManager::Instance->TotalScreensUnlocked() : 0;
  return unlocked >= Planes[static_cast<size_t>(ID)].MinRequiredLevel;
}

bool PlaneManager::IsPlaneRewardedOnly(int ID) const {
  return ValidId(ID) && Planes[static_cast<size_t>(ID)].IsUnlockedViaRewardOnly;
}

// Applies the saved percentage as it stands, without looking at the time, so callers that charge
// or compare coins run UpdateDiscountPercentages first. An aircraft without a record gets 0
// percent off.
int PlaneManager::CurrentPrice(int ID) const {
  if (!ValidId(ID)) return 0;
  const PlaneDataStore* r = Record(ID);
  return Discounts::DiscountedPrice(Planes[static_cast<size_t>(ID)].Price, r ? r->DiscountPercentage : 0);
}

bool PlaneManager::CanAffordPlanePrice(int ID) {
  if (DebugAllPlanesFree) return true;
  if (GameManager::Instance) GameManager::Instance->UpdateDiscountPercentages();
  int coins = SaveDataManager::Instance ? SaveDataManager::Instance->CoinInfo : 0;
  return coins >= CurrentPrice(ID);
}

bool PlaneManager::CanPurchasePlane(int ID, bool ShowMessage) {
  bool level = IsRequiredPlaneLevel(ID);
  bool afford = CanAffordPlanePrice(ID);
  bool rewardOnly = IsPlaneRewardedOnly(ID);
  if (DebugAllPlanesFree) return true;
  bool ok = level && afford && !rewardOnly;
  if (!ok && ShowMessage && MessagePopupHandler::Instance && ValidId(ID)) {
    const PlaneInternalData& p = Planes[static_cast<size_t>(ID)];
    // Only one reason is shown, in a fixed order: level first, then reward-only, then coins.
    // Telling a player to earn coins would be no help while another lock still holds.
    if (!level) {
      std::string page;
      auto* lm = LevelManager::Instance;
      // The required level doubles as an index into PageNames; outside that list the name stays
      // empty and the message appears without it.
      if (lm && p.MinRequiredLevel >= 0 && p.MinRequiredLevel < static_cast<int>(lm->PageNames.size()))
        page = lm->PageNames[static_cast<size_t>(p.MinRequiredLevel)];
      MessagePopupHandler::Instance->SetValues("飞机上锁!", "很抱歉但您必须解锁 " + page + "飞机才能使用!", "点击继续!",
                                               false);
    } else if (rewardOnly) {
      MessagePopupHandler::Instance->SetValues("飞机上锁!", p.UnlockViaRewardLockMessage, "点击继续!", false);
    } else {
      MessagePopupHandler::Instance->SetValues("金币不足!", "很抱歉你的金币不足无法解锁!\n你想要得到更多金币么?",
                                               "点击继续!", false);
    }
  }
  return ok;
}

// Tests only the record and the balance. The level and reward rules belong to CanPurchasePlane, so
// ask that first. With 500 coins and a price of 600 it returns false before anything has changed.
bool PlaneManager::PurchasePlane(int ID) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  PlaneDataStore* r = Record(ID);
  if (!sdm || !r) return false;
  if (GameManager::Instance) GameManager::Instance->UpdateDiscountPercentages();
  // Read once, after the discount refresh, so the balance test and the deduction use the same
  // amount.
  int price = CurrentPrice(ID);
  // The balance may have changed since the question was asked: a purchase never goes negative.
  if (!DebugAllPlanesFree && sdm->CoinInfo < price) return false;
  r->IsOwned = true;
  sdm->PlayerAnalytics.TotalPlanesUnlocked += 1;
  if (PlaneUnlockedPopupManager::Instance) PlaneUnlockedPopupManager::Instance->SetValues(ID);
  // Ownership is saved before the coins go, so a crash in between never loses a paid aircraft.
  sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
  if (!DebugAllPlanesFree && CoinsManager::Instance) CoinsManager::Instance->RemoveCoins(price);
  sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  return true;
}

// Unlike PurchasePlane, this raises no unlock popup and makes the aircraft the last used one,
// which OnEnterPlaneSelection tries first. Each call adds to the unlocked total, so check
// ownership beforehand as Init does.
bool PlaneManager::SilentPurchaseMarkUsedPlane(int ID) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  PlaneDataStore* r = Record(ID);
  if (!sdm || !r) return true;
  if (GameManager::Instance) GameManager::Instance->UpdateDiscountPercentages();
  // Grants (the starter, the star and ring rewards) are free.
  r->IsOwned = true;
  sdm->PlayerAnalytics.LastUsedPlaneID = ID;
  sdm->PlayerAnalytics.TotalPlanesUnlocked += 1;
  sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
  sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  return true;
}

// Null for an unknown id. The pointer goes into Planes and is invalid once that vector
// reallocates.
const PlaneInternalData* PlaneManager::GetPlaneData(int ID) const {
  return ValidId(ID) ? &Planes[static_cast<size_t>(ID)] : nullptr;
}

void PlaneManager::HideAllPlaneSelectPlanes() {
  for (auto& m : PlaneSelectModels)
    if (m) m->SetActive(false);
}

void PlaneManager::ResetPlanePositions() {
  // Stops at the shorter list, so before Init has recorded the poses nothing moves.
  for (size_t i = 0; i < PlaneSelectModels.size() && i < OriginalPos.size(); ++i)
    if (auto* m = PlaneSelectModels[i].Get()) m->GetTransform().SetPositionAndRotation(OriginalPos[i], OriginalRot[i]);
}

void PlaneManager::SelectPlane(int PlaneID, bool ManualSelection) {
  HideAllPlaneSelectPlanes();
  LevelManager* lm = LevelManager::Instance;
  int level = lm ? lm->ActiveLevelID : 0;
  // An id that is out of range or not allowed becomes -1: all models stay hidden, the panel keeps
  // its contents and MarkSelectedPlane clears the old mark.
  if (PlaneID >= TotalPlanes || PlaneID < 0 || !IsPlaneUsable(level, PlaneID)) PlaneID = -1;
  if (PlaneID >= 0) {
    if (PlaneID < static_cast<int>(PlaneSelectModels.size()))
      if (auto* m = PlaneSelectModels[static_cast<size_t>(PlaneID)].Get()) m->SetActive(true);
    // The model is shown in any state, but the panel and the icon row are touched only while the
    // plane select screen is up.
    if (lm && lm->ActiveLevelState == LevelManager::PlayerLevelStates::PlaneSelection) {
      const PlaneInternalData& p = Planes[static_cast<size_t>(PlaneID)];
      if (RightPlaneInfoHandler* info = PlaneSelectRightInfo.Get())
        info->SetValues({p.PlaneName, p.Seats, DoesOwnPlane(PlaneID), HasCompletedTraining(PlaneID),
                         IsRequiredPlaneLevel(PlaneID), IsPlaneRewardedOnly(PlaneID), p.ShortRewardLockMessage, p.Speed,
                         p.Handling, p.Weight, p.Fuel, p.UnlockViaRewardLockMessage, ShownPrice(PlaneID)},
                        false);
      if (AutoScrollUntilTouched* scroller = AutoScroller.Get()) scroller->Touched();
      // Only an automatic selection moves the row to the icon; after a tap the row stays where the
      // player left it. The centring component is enabled just for this move, and
      // FinishedInitialCentering disables it again.
      if (!ManualSelection) {
        if (CenterOnChild* centre = PlaneSelectCenterOnChild.Get()) {
          centre->SetEnabled(true);
          centre->Recenter();
          if (PlaneSelectIconDataHandler* icon = Icon(PlaneID)) centre->CenterOn(&icon->GetTransform());
          centre->OnFinished.Add([this] { FinishedInitialCentering(); }, true);
          StartTask(CenterAgainAtEndOfFrame(PlaneID));
        }
      }
    }
    // One reflection frame per selection, except on the lowest quality.
    SaveDataManager* sdm = SaveDataManager::Instance;
    if (PlaneReflectionCamera && (!sdm || sdm->PlayerSettings.QualityLevel != QualityLevels::Low))
      StartTask(ReflectOneFrame());
  }
  MarkSelectedPlane(PlaneID);
}

// Differs from CurrentPrice by checking that the discount still runs. If a percentage is saved on
// a price of 1000 but is no longer active, this gives 1000.
int PlaneManager::ShownPrice(int ID) const {
  if (!ValidId(ID)) return 0;
  const PlaneDataStore* r = Record(ID);
  int64_t now = GameManager::Instance ? GameManager::Instance->SecondsSinceEpoch() : 0;
  return r && Discounts::IsActive(*r, now) ? CurrentPrice(ID) : Planes[static_cast<size_t>(ID)].Price;
}

Task PlaneManager::CenterAgainAtEndOfFrame(int PlaneID) {
  co_await EndOfFrame{};
  // Both are looked up after the wait, since either may have been destroyed during the frame.
  CenterOnChild* centre = PlaneSelectCenterOnChild.Get();
  PlaneSelectIconDataHandler* icon = Icon(PlaneID);
  if (centre && icon) centre->CenterOn(&icon->GetTransform());
}

Task PlaneManager::ReflectOneFrame() {
  Camera* cam = PlaneReflectionCamera.Get();
  if (!cam) co_return;
  cam->GetGameObject().SetActive(true);
  co_await EndOfFrame{};
  // The reference is read again because the camera may have gone while the task waited.
  if (Camera* again = PlaneReflectionCamera.Get()) again->GetGameObject().SetActive(false);
}

void PlaneManager::FinishedInitialCentering() {
  if (CenterOnChild* centre = PlaneSelectCenterOnChild.Get()) centre->SetEnabled(false);
  if (AutoScrollUntilTouched* scroller = AutoScroller.Get()) scroller->Activate();
}

void PlaneManager::MarkSelectedPlane(int PlaneID) {
  // The old icon is cleared before the new one is marked, so choosing the same aircraft twice
  // leaves it marked. The reverse order would end with it unmarked.
  if (SelectedPlaneID >= 0)
    if (PlaneSelectIconDataHandler* old = Icon(SelectedPlaneID)) old->SetSelectedState(false);
  if (PlaneID >= 0)
    if (PlaneSelectIconDataHandler* now = Icon(PlaneID)) now->SetSelectedState(true);
  SelectedPlaneID = PlaneID;
}

PlaneSelectIconDataHandler* PlaneManager::Icon(int ID) const {
  if (ID < 0 || ID >= static_cast<int>(GeneratedPlaneIcons.size())) return nullptr;
  GameObject* icon = GeneratedPlaneIcons[static_cast<size_t>(ID)].Get();
  return icon ? icon->GetComponent<PlaneSelectIconDataHandler>() : nullptr;
}

void PlaneManager::OnEnterPlaneSelection() {
  // The refresh must precede the selection, because SetValues repaints each border in its plain
  // colour and would wipe the selected mark.
  UpdatePlaneList();
  LevelManager* lm = LevelManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  int level = lm ? lm->ActiveLevelID : 0;
  int last = sdm ? sdm->PlayerAnalytics.LastUsedPlaneID : 0;
  if (IsPlaneUsable(level, last)) {
    SelectPlane(last, false);
  } else {
    // The fallback passes true, so the row is not centred on this icon.
    SelectPlane(GetFirstUsablePlane(level), true);
    if (!CanAffordAnyUsablePlanes(level) && MessagePopupHandler::Instance)
      MessagePopupHandler::Instance->SetValues(
          "没有足够金钱!", "不足购买飞机!\n玩以前的任务以获得更多现金并获得未获得的星星!", "点击继续!", false);
  }
  // Cannot clash with the message above: in this mode CanAffordAnyUsablePlanes returns true.
  if (DebugAllPlanesFree && MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues("Debug mode!", "All planes are free in this build for testing!",
                                             "Tap to continue!", false);
}

void PlaneManager::GeneratePlaneList() {
  if (!PlaneSelectIconTemplate || !PlaneSelectIconContainer) return;
  // A second call only refreshes, so the row never holds duplicate icons.
  if (!GeneratedPlaneIcons.empty()) {
    UpdatePlaneList();
    return;
  }
  Transform* parent = &PlaneSelectIconContainer->GetTransform();
  for (int id = 0; id < TotalPlanes; ++id) {
    GameObject* icon = GetScene().Instantiate(PlaneSelectIconTemplate, parent);
    // One name per aircraft, so scripts and logs can tell the icons apart.
    if (icon) icon->SetName("Plane_" + std::to_string(id));
    // A null icon is stored too, because Icon uses the aircraft id as the index into this list.
    GeneratedPlaneIcons.emplace_back(icon);
    if (icon && !icon->GetComponent<PlaneSelectIconDataHandler>())
      Log::Error("Plane select icon template has no PlaneSelectIconDataHandler");
    CalculatePlaneIconInfo(id, icon);
  }
  // Laid out once, after the loop has settled which icons are active.
  if (Table* table = PlaneSelectUITable.Get()) table->Reposition();
}

void PlaneManager::UpdatePlaneList() {
  for (int id = 0; id < static_cast<int>(GeneratedPlaneIcons.size()); ++id)
    CalculatePlaneIconInfo(id, GeneratedPlaneIcons[static_cast<size_t>(id)].Get());
  if (Table* table = PlaneSelectUITable.Get()) table->Reposition();
}

// Without a level manager the level is 0, which has no restrictions, so every icon is shown.
void PlaneManager::CalculatePlaneIconInfo(int PlaneID, GameObject* IconObject) {
  if (!IconObject || !ValidId(PlaneID)) return;
  PlaneSelectIconDataHandler* icon = IconObject->GetComponent<PlaneSelectIconDataHandler>();
  if (!icon) return;
  Color border = Color::White();
  int level = LevelManager::Instance ? LevelManager::Instance->ActiveLevelID : 0;
  bool usable = IsPlaneUsable(level, PlaneID);
  if (GameManager::Instance) GameManager::Instance->UpdateDiscountPercentages();
  const PlaneDataStore* r = Record(PlaneID);
  int pct = r ? r->DiscountPercentage : 0;
  bool discounted = pct > 0;
  if (discounted) border = Color(1, 0.784f, 0.211f, 1);
  const PlaneInternalData& p = Planes[static_cast<size_t>(PlaneID)];
  // The model list may be shorter than the roster; the icon then gets a null model.
  GameObject* model = PlaneID < static_cast<int>(PlaneSelectModels.size())
                          ? PlaneSelectModels[static_cast<size_t>(PlaneID)].Get()
                          : nullptr;
  icon->SetValues(PlaneID, border, p.IconSpriteName, Format::ToLower(p.PlaneShortName), discounted, model, usable, pct);
}

}  // namespace tv
