#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class SaveDataManager;
class TotalCoinsHandler;

// The coin balance operations; the balance itself lives in the save store.
class CoinsManager : public Component {
 public:
  static inline CoinsManager* Instance = nullptr;
  Ref<TotalCoinsHandler> TotalCoinsLabelHandler;
  SaveDataManager* SDMRef = nullptr;

  void OnCreate() override;
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  bool HasEnoughCoins(int Amount) const;
  void GiveCoins(int Amount);
  void RemoveCoins(int Amount);
  void OnCoinValueChanged(bool InstantSet);
};

}  // namespace tv
