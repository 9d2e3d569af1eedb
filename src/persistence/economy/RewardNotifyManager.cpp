/*
 * Puts one reward notice on screen at a time and holds back the others. SetValues either shows a
 * notice through Show or queues it, and Close hides the current one and passes the oldest waiting
 * one back to SetValues. The container's active flag is the only record of whether the screen is
 * taken.
 */
#include "persistence/economy/RewardNotifyManager.h"

#include "platform/core/Log.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

namespace tv {

void RewardNotifyManager::SetValues(RewardType SelectedRewardType, const std::string& Description,
                                    const std::string& PlaneSpriteName, const std::string& PlaneDiscount) {
  // With no container IsShowing is false, so the notice goes to Show, which logs it, and the queue
  // does not grow.
  if (IsShowing()) {
    RewardNotificationQueue.emplace_back(SelectedRewardType, Description, PlaneSpriteName, PlaneDiscount);
    return;
  }
  Show(SelectedRewardType, Description, PlaneSpriteName, PlaneDiscount);
}

void RewardNotifyManager::Show(RewardType type, const std::string& description, const std::string& sprite,
                               const std::string& discount) {
  GameObject* container = RewardNotificationContainer.Get();
  if (!container) {
    // Without a notice on screen the reward itself is still granted by the caller.
    Log::Warning("RewardNotifyManager has no RewardNotificationContainer; the notice \"" + description +
                 "\" is not shown");
    return;
  }
  container->SetActive(true);
  const bool coins = type == RewardType::Coins;
  if (Label* heading = RewardQuickInfo.Get())
    heading->SetText(coins ? "congratulations [c][FFFFFF]coins rewarded![-][/c]"
                           : "congratulations [c][FFFFFF]discount rewarded![-][/c]");
  // For coins the sprite and discount arguments are ignored. The plane icon may keep old values,
  // but it is switched off below.
  if (!coins) {
    if (Sprite* icon = PlaneIconSprite.Get()) icon->SetSpriteName(sprite);
    if (Label* label = PlaneIconDiscountLabel.Get()) label->SetText(discount);
  }
  if (GameObject* gold = GoldIcon.Get()) gold->SetActive(coins);
  if (GameObject* plane = PlaneIcon.Get()) plane->SetActive(!coins);
  if (Label* body = RewardDescription.Get()) body->SetText(description);
}

void RewardNotifyManager::Close() {
  // Hiding comes first: if the container were still active, SetValues would put the notice at the
  // back of the queue and not show it.
  if (GameObject* container = RewardNotificationContainer.Get()) container->SetActive(false);
  if (RewardNotificationQueue.empty()) return;
  // The entry is moved out before the erase, because SetValues takes its strings by reference and
  // they must outlive the queue slot. With A and B waiting, this call shows A and the next Close
  // shows B.
  QueuedRewards next = std::move(RewardNotificationQueue.front());
  RewardNotificationQueue.erase(RewardNotificationQueue.begin());
  SetValues(next.QueuedRewardType, next.QueuedDescription, next.QueuedPlaneSpriteName, next.QueuedPlaneDiscount);
}

}  // namespace tv
