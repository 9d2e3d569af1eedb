/*
 * Handles the rings and bonus stars picked up in flight, from their look to their rewards. Collect
 * drops contacts on an inactive object and then takes the ring or the star path by Type. Rings add
 * to a saved lifetime total, and certain totals pay coins or an aircraft; a star only sets a flag
 * on the current FlightManager. Both paths play the chime, switch off the map marker and post a
 * message. Most managers are optional and skipped when absent, but a ring needs SaveDataManager
 * and a star needs FlightManager.
 */
#include "missions/CollectableHandler.h"

#include <string>

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "missions/RingPopupHandler.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/TotalHandlers.h"
#include "platform/core/Log.h"
#include "platform/core/Quaternion.h"
#include "platform/loop/Time.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MessageLogManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/SoundManager.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
// What the ring total T pays and says; T not listed shows nothing.
struct RingReward {
  // Compared for equality with the count that includes the ring just taken.
  int Total;
  const char* Title;
  const char* Text;
  // The amount is also written out in Text, so the two must be changed together.
  int Coins;
  bool GrantsAircraft;
};
// The first row only explains the collection and pays nothing; the last gives the aircraft instead
// of coins.
constexpr RingReward kRingRewards[] = {
    {1, "免费飞机金环",
     "[c][ff8800]收集穿过100个环![-][/c]\n每收集25个环可获得一次奖励,收集满 100个环将获得一个额外的飞机!", 0, false},
    {25, "25 环已收集!",
     "[c][FF8800]你已经收集了25环并且获得奖励![-][/c]\n\n你获得了 [c][459F49]金钱[-]:[FFFFFF]30,000[-][/c]!", 30000,
     false},
    {50, "50 环已收集!",
     "[c][FF8800]你已经收集了50环并且获得奖励![-][/c]\n\n你获得了 [c][459F49]金钱[-]:[FFFFFF]75,000[-][/c]!", 75000,
     false},
    {75, "75 环已收集!",
     "[c][FF8800]你已经收集了75环并且获得奖励![-][/c]\n\n你获得了 [c][459F49]金钱[-]:[FFFFFF]150,000[-][/c]!", 150000,
     false},
    {100, "100 环已收集!",
     "[c][FF8800]你已经收集了100环并且获得奖励![-][/c]\n\n恭喜 你已经收集到可收集的环并且解锁了波音 737!", 0, true},
};
// The plane ID given to PlaneManager by the row that grants an aircraft.
constexpr int kRingAircraft = 5;

void PlayChime() {
  if (SoundManager* sound = SoundManager::Instance)
    sound->PlaySound(SoundManager::SoundList::StarCollected, 1, 1, false);
}
}  // namespace

void CollectableHandler::OnActivate() {
  GameObject* sparkle = Particles.Get();
  if (!sparkle) {
    Log::Warning("Particles were null in CollectableHandler!");
    return;
  }
  const SaveDataManager* sdm = SaveDataManager::Instance;
  // Checked on activation only, so this code applies a changed quality setting the next time the
  // object becomes active. Without a SaveDataManager the sparkle stays off.
  sparkle->SetActive(sdm && sdm->PlayerSettings.QualityLevel == QualityLevels::High);
}

void CollectableHandler::OnPhysicsStep() {
  // No one sees it turn.
  if (const Renderer* r = SelfRenderer.Get(); r && !r->IsVisible()) return;
  const float dt = Time::DeltaTime();
  Transform& t = GetTransform();
  // Turns towards a target angle that keeps moving ahead, which smooths the spin. With dt = 0.02 a
  // step covers 0.6 of the gap, and the target then moves on by 2.
  t.SetLocalRotation(Quaternion::Slerp(t.LocalRotation(), Quaternion::Euler(0, RotationProgress, 0), 30 * dt));
  RotationProgress += 100 * dt;
}

void CollectableHandler::Collect() {
  // Switched off by its collection: a contact still on its way changes nothing.
  if (!GetGameObject().ActiveInHierarchy()) return;
  if (Type == CollectableType::Ring)
    CollectRing();
  else
    CollectStar();
}

void CollectableHandler::CollectRing() {
  LevelManager* lm = LevelManager::Instance;
  // A starting ring is left to LevelManager's cleanup; without a LevelManager it is switched off
  // like any other.
  if (IsStartingRing && lm)
    lm->CleanupStartingRings();
  else
    GetGameObject().SetActive(false);
  PlayChime();
  SaveDataManager* sdm = SaveDataManager::Instance;
  // By now the ring has been handled and the chime played; without the save manager there is no
  // count, reward, marker change or message.
  TV_ERR_FAIL_COND_MSG(!sdm,
                       "CollectableHandler on \"" + GetGameObject().Name() + "\": no SaveDataManager for the ring");
  // Incremented first, so the very first ring gives 1 and matches the first reward row. The new
  // total is saved before any reward is given.
  const int total = ++sdm->PlayerAnalytics.TotalRingsCollected;
  sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  if (GameManager* gm = GameManager::Instance)
    if (TotalRingsHandler* label = gm->TotalRingsHandlerRef.Get()) label->UpdateTotalRingsLabel();
  for (const RingReward& r : kRingRewards) {
    // Only an exact match pays: 24 and 26 give nothing, 25 gives 30,000 coins, and totals above
    // 100 match no row.
    if (r.Total != total) continue;
    if (RingPopupHandler::Instance) RingPopupHandler::Instance->ShowRingPopup(true);
    if (MessagePopupHandler::Instance)
      MessagePopupHandler::Instance->SetValues(r.Title, r.Text, "点击查看进度!", false);
    if (r.Coins > 0 && CoinsManager::Instance) CoinsManager::Instance->GiveCoins(r.Coins);
    if (r.GrantsAircraft && PlaneManager::Instance) PlaneManager::Instance->SilentPurchaseMarkUsedPlane(kRingAircraft);
  }
  DisableMarker();
  MessageLogManager::Post("圆环已收集! (" + std::to_string(total) + " / 100)", MessageLogManager::MessageType::Success,
                          true);
}

void CollectableHandler::CollectStar() {
  FlightManager* fm = FlightManager::Instance;
  TV_ERR_FAIL_COND_MSG(!fm, "CollectableHandler on \"" + GetGameObject().Name() + "\": no FlightManager");
  // One star counts per flight flag: while it is set, a further star stays in place without chime
  // or message.
  if (fm->BonusStarCollected) return;
  PlayChime();
  fm->BonusStarCollected = true;
  GetGameObject().SetActive(false);
  LevelManager* lm = LevelManager::Instance;
  // Only level 0 explains what the star is for; elsewhere the log message is enough.
  if (lm && lm->ActiveLevelID == 0 && MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues(
        "星星奖励",
        "[c][FF8800]每一关都有星星奖励.[-][/c]\n收集它们，您将在飞行结束时获得一颗额外"
        "的星星! (让您获得最多 3 颗星!)",
        "点击继续!", true);
  MessageLogManager::Post("星星已收集!", MessageLogManager::MessageType::Success, false);
  DisableMarker();
}

// A negative MarkerID means there is no marker to switch off.
void CollectableHandler::DisableMarker() const {
  // Its own marker: in a free flight marker 0 (or the ring ID) belongs to a placed ring.
  if (MarkerID < 0) return;
  if (MinimapManager* map = MinimapManager::Instance)
    map->SetMarkerState(MinimapManager::MarkerType::Collectable, MinimapManager::MarkerStates::Disabled, MarkerID,
                        false);
}

}  // namespace tv
