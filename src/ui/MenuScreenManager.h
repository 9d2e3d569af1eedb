#pragma once
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace tv {

class ScreenTweenHandler;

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
  // Every member but Unknown names a screen; a number between them (4) names none and reads
  // "Unknown" too.
  static constexpr const char* ScreenName(ScreenNames s) {
    switch (s) {
      case ScreenNames::Intro: return "Intro";
      case ScreenNames::LevelSelect: return "LevelSelect";
      case ScreenNames::Brief: return "Brief";
      case ScreenNames::PlaneSelect: return "PlaneSelect";
      case ScreenNames::Options: return "Options";
      case ScreenNames::Backscreen: return "Backscreen";
      case ScreenNames::Loading: return "Loading";
      case ScreenNames::TrainingFail: return "TrainingFail";
      case ScreenNames::Fail: return "Fail";
      case ScreenNames::PauseScreen: return "PauseScreen";
      case ScreenNames::Pass: return "Pass";
      case ScreenNames::ControlSelection: return "ControlSelection";
      case ScreenNames::Ingame: return "Ingame";
      case ScreenNames::Unknown: return "Unknown";
    }
    return "Unknown";
  }

  struct QueuedScreenRequests {
    ScreenNames ScreenName = ScreenNames::Unknown;
    bool CloseAllScreens = false;
    QueuedScreenRequests(ScreenNames InScreenName, bool InCloseAllScreens)
        : ScreenName(InScreenName), CloseAllScreens(InCloseAllScreens) {}
  };

  bool StoredPauseState = false;
  static inline MenuScreenManager* Instance = nullptr;
  std::vector<Ref<GameObject>> ScreenObjects;  // indexed by ScreenNames
  // The slide of each screen, indexed alike; an empty entry opens and closes its screen at once.
  std::vector<Ref<ScreenTweenHandler>> ScreenTweens;
  std::vector<Ref<GameObject>> ActiveScreens;  // in opening order; the last is the top
  // Open requests waiting for the slides to end.
  std::vector<QueuedScreenRequests> QueuedOpenScreenRequests;
  int TotalScreensWaitingClose = 0;
  // The highest log type the diagnostics print (errors 0 ... log 3).
  LogType MinLogLevel = LogType::Log;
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
  // A screen is sliding, or a request waits for a slide-out (scripted players wait for this).
  bool IsTransitioning() const {
    return TotalScreensWaitingClose > 0 || !QueuedOpenScreenRequests.empty() || IsAnyScreenSliding();
  }
  bool HasPreviousScreen() const;
  ScreenNames GetScreenName(const GameObject* obj) const;
  int GetScreenID(const GameObject* obj) const;
  int GetActiveScreenID(const GameObject* obj) const;
  // A screen's slide-out has ended (called by its ScreenTweenHandler).
  void TweenCloseScreenFinish(GameObject* ScreenObject);
  // A screen's slide-in has ended: requests made meanwhile may run.
  void TweenOpenScreenFinish();
  // Refreshes the look of every in-flight toggle button (called after each change of flight state).
  void UpdateButtonStateHandlers();

 private:
  GameObject* ScreenObject(ScreenNames s) const;
  ScreenTweenHandler* TweenOf(const GameObject* screen) const;
  bool ForceClosing = false;
  bool Opening = false;
  bool IsAnyScreenSlidingIn(int& tweens) const;
  void Enqueue(ScreenNames s, bool ForceCloseAll, const std::string& why);
  void ReleaseQueue();
  bool IsAnyScreenSliding() const;
  void BeginClose(GameObject* screen, bool logRemoval);
  void RunEnterHook(ScreenNames s);
  bool ApplyBackRule(ScreenNames top);
  void Diagnostic(LogType type, const std::string& message) const;
  void UpdateBackButton();
  void RemoveActive(GameObject* obj);
};

}  // namespace tv
