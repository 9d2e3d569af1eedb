#pragma once
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace tv {

// The screen stack: a screen is a scene object that is active while it is open.
class MenuScreenManager : public Component {
 public:
  enum class ScreenNames {
    Intro = 0,
    LevelSelect = 1,
    Brief = 2,
    PlaneSelect = 3,
    Options = 5,
    Backscreen = 6,
    Loading = 7,
    TrainingFail = 8,
    Fail = 9,
    PauseScreen = 10,
    Pass = 11,
    ControlSelection = 12,
    Ingame = 13,
    Unknown = 14
  };
  static const char* ScreenName(ScreenNames s);

  bool StoredPauseState = false;
  static inline MenuScreenManager* Instance = nullptr;
  std::vector<Ref<GameObject>> ScreenObjects;  // indexed by ScreenNames
  std::vector<Ref<GameObject>> ActiveScreens;
  Ref<GameObject> BackButton;
  Ref<GameObject> PlaneSelectHangar;
  Ref<GameObject> MainMap;
  // Objects that exist only during a mission (switched on by its loading, off when it is left).
  std::vector<Ref<GameObject>> IngameOnlyObjects;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  // The phone's Back key (Escape released) goes back.
  void OnFrame() override;

  // The Back action: closes a popup, or applies the rule of the top-most screen that has one.
  void PreviousScreen();
  void OpenScreen(ScreenNames RequestedScreen, bool ForceCloseAll);
  void CloseScreen(ScreenNames RequestedScreen);
  void CloseAllScreens(bool QueueRequest);
  void ForceCloseAllScreens();
  bool IsScreenOpen(ScreenNames RequestedScreen) const;
  bool HasPreviousScreen() const;
  ScreenNames GetScreenName(const GameObject* obj) const;
  int GetScreenID(const GameObject* obj) const;
  int GetActiveScreenID(const GameObject* obj) const;
  // Refreshes the look of every in-flight toggle button (called after each change of flight state).
  void UpdateButtonStateHandlers();

 private:
  GameObject* ScreenObject(ScreenNames s) const;
  void UpdateBackButton();
  void RemoveActive(GameObject* obj);
};

}  // namespace tv
