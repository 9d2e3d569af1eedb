#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Sprite;

// A reward notice waiting for the one on screen to be closed.
struct QueuedRewards;

// The notice that tells the player about coins or a discount received. Notices never overlap:
// one that arrives while another shows waits in the queue, and they are shown in arrival order.
class RewardNotifyManager : public Component {
 public:
  enum class RewardType { Coins = 0, Discount = 1 };

  static inline RewardNotifyManager* Instance = nullptr;
  Ref<Label> RewardQuickInfo;
  Ref<GameObject> GoldIcon, PlaneIcon;
  Ref<Sprite> PlaneIconSprite;
  Ref<Label> PlaneIconDiscountLabel;
  Ref<Label> RewardDescription;
  Ref<GameObject> RewardNotificationContainer;
  std::vector<QueuedRewards> RewardNotificationQueue;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void SetValues(RewardType SelectedRewardType, const std::string& Description, const std::string& PlaneSpriteName,
                 const std::string& PlaneDiscount);
  void Close();
  bool IsShowing() const { return RewardNotificationContainer && RewardNotificationContainer->ActiveSelf(); }

 private:
  void Show(RewardType type, const std::string& description, const std::string& sprite, const std::string& discount);
};

struct QueuedRewards {
  RewardNotifyManager::RewardType QueuedRewardType = RewardNotifyManager::RewardType::Coins;
  std::string QueuedDescription;
  std::string QueuedPlaneSpriteName;
  std::string QueuedPlaneDiscount;
  QueuedRewards(RewardNotifyManager::RewardType InQueuedRewardType, std::string InQueuedDescription,
                std::string InQueuedPlaneSpriteName, std::string InQueuedPlaneDiscount)
      : QueuedRewardType(InQueuedRewardType),
        QueuedDescription(std::move(InQueuedDescription)),
        QueuedPlaneSpriteName(std::move(InQueuedPlaneSpriteName)),
        QueuedPlaneDiscount(std::move(InQueuedPlaneDiscount)) {}
};

}  // namespace tv
