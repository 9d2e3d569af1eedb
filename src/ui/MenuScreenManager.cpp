#include "ui/MenuScreenManager.h"

#include "flight/AccelerometerManager.h"
#include "flight/ButtonStateHandler.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "shell/GameManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"

namespace tv {

GameObject* MenuScreenManager::ScreenObject(ScreenNames s) const {
  size_t i = static_cast<size_t>(s);
  return i < ScreenObjects.size() ? ScreenObjects[i].Get() : nullptr;
}

bool MenuScreenManager::IsScreenOpen(ScreenNames s) const {
  GameObject* o = ScreenObject(s);
  if (!o) return false;
  for (auto& a : ActiveScreens)
    if (a.Get() == o) return true;
  return false;
}

MenuScreenManager::ScreenNames MenuScreenManager::GetScreenName(const GameObject* obj) const {
  int id = GetScreenID(obj);
  return id < 0 ? ScreenNames::Unknown : static_cast<ScreenNames>(id);
}

int MenuScreenManager::GetScreenID(const GameObject* obj) const {
  for (size_t i = 0; i < ScreenObjects.size(); ++i)
    if (obj && ScreenObjects[i].Get() == obj) return static_cast<int>(i);
  return -1;
}

int MenuScreenManager::GetActiveScreenID(const GameObject* obj) const {
  for (size_t i = 0; i < ActiveScreens.size(); ++i)
    if (obj && ActiveScreens[i].Get() == obj) return static_cast<int>(i);
  return -1;
}

bool MenuScreenManager::HasPreviousScreen() const {
  for (auto it = ActiveScreens.rbegin(); it != ActiveScreens.rend(); ++it) {
    switch (GetScreenName(it->Get())) {
      case ScreenNames::Intro:
      case ScreenNames::Backscreen:
      case ScreenNames::Loading:
      case ScreenNames::PauseScreen:
      case ScreenNames::Ingame: return false;
      case ScreenNames::LevelSelect:
      case ScreenNames::Brief:
      case ScreenNames::PlaneSelect:
      case ScreenNames::Options:
      case ScreenNames::ControlSelection: return true;
      default: break;
    }
  }
  return false;
}

void MenuScreenManager::UpdateBackButton() {
  if (BackButton) BackButton->SetActive(HasPreviousScreen());
}

void MenuScreenManager::RemoveActive(GameObject* obj) {
  std::erase_if(ActiveScreens, [obj](const Ref<GameObject>& r) { return !r || r.Get() == obj; });
}

void MenuScreenManager::OpenScreen(ScreenNames s, bool ForceCloseAll) {
  Log::Info(std::string("OpenScreen ") + ScreenName(s) + " and ForceCloseAll: " + (ForceCloseAll ? "True" : "False"));
  if (ForceCloseAll) CloseAllScreens(false);
  if (s == ScreenNames::Unknown) return;
  if (IsScreenOpen(s)) {
    Log::Info(std::string("Requested to open ") + ScreenName(s) + " however this screen is already open!");
    return;
  }
  GameObject* o = ScreenObject(s);
  if (!o) {
    Log::Warning(std::string("Screen ") + ScreenName(s) + " has no object in the scene");
    return;
  }
  Log::Info("Screen opening");
  o->SetActive(true);
  ActiveScreens.emplace_back(o);
  if (ForceCloseAll) {
    if (PlaneSelectHangar) PlaneSelectHangar->SetActive(s == ScreenNames::PlaneSelect);
    if (s == ScreenNames::Intro && GameManager::Instance) GameManager::Instance->OnEnterIntroScreen();
  }
  UpdateBackButton();
}

void MenuScreenManager::CloseScreen(ScreenNames s) {
  if (!IsScreenOpen(s)) {
    Log::Warning(std::string("Requested to close ") + ScreenName(s) + " however this screen was not open!");
    return;
  }
  GameObject* o = ScreenObject(s);
  o->SetActive(false);
  RemoveActive(o);
  UpdateBackButton();
}

void MenuScreenManager::CloseAllScreens(bool /*QueueRequest*/) {
  if (ActiveScreens.empty()) return;
  Log::Info("Closing " + std::to_string(ActiveScreens.size()) + " screens");
  auto open = ActiveScreens;  // every open screen exactly once, even as entries go
  for (auto& r : open) {
    if (GameObject* o = r.Get()) {
      o->SetActive(false);
      Log::Info(o->Name() + " screen removed!");
      RemoveActive(o);
    }
  }
  UpdateBackButton();
}

void MenuScreenManager::OnFrame() {
  if (Input::BackPressed()) PreviousScreen();
}

void MenuScreenManager::PreviousScreen() {
  if (MessagePopupHandler::Instance && MessagePopupHandler::Instance->IsShowing()) {
    MessagePopupHandler::Instance->Close();
    return;
  }
  if (QuestionPopupManager::Instance && QuestionPopupManager::Instance->IsShowing()) {
    QuestionPopupManager::Instance->OnNoClick();
    return;
  }
  GameManager* gm = GameManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  auto setMenu = [lm] {
    if (lm) lm->SetLevelState(LevelManager::PlayerLevelStates::Menu);
  };
  auto open = ActiveScreens;  // rules open and close screens while we walk
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    switch (GetScreenName(it->Get())) {
      case ScreenNames::Intro:
        setMenu();
        OpenScreen(ScreenNames::Backscreen, false);
        if (IsScreenOpen(ScreenNames::Backscreen) && gm) {
          StoredPauseState = gm->IsPaused;
          gm->TogglePause(true);
        }
        return;
      case ScreenNames::LevelSelect:
        setMenu();
        OpenScreen(ScreenNames::Intro, true);
        return;
      case ScreenNames::Brief: CloseScreen(ScreenNames::Brief); return;
      case ScreenNames::PlaneSelect: {
        setMenu();
        SaveDataManager* sdm = SaveDataManager::Instance;
        bool trained = sdm && !sdm->PlaneInfo.empty() && sdm->PlaneInfo[0].HasCompletedTraining;
        OpenScreen(trained ? ScreenNames::LevelSelect : ScreenNames::Intro, true);
        return;
      }
      case ScreenNames::Options: CloseScreen(ScreenNames::Options); return;
      case ScreenNames::Backscreen:
        CloseScreen(ScreenNames::Backscreen);
        if (gm) gm->TogglePause(StoredPauseState);
        return;
      case ScreenNames::PauseScreen:
        CloseScreen(ScreenNames::PauseScreen);
        if (gm) gm->TogglePause(false);
        if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
        return;
      default: break;  // Loading, results, control choice and the HUD pass Back on
    }
  }
  if (lm && lm->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame) {
    OpenScreen(ScreenNames::PauseScreen, false);
    if (gm) gm->TogglePause(true);
  }
}

void MenuScreenManager::ForceCloseAllScreens() {
  for (auto& r : ScreenObjects)
    if (r) r->SetActive(false);
  ActiveScreens.clear();
}

void MenuScreenManager::UpdateButtonStateHandlers() { ButtonStateHandler::UpdateAll(GetScene()); }

}  // namespace tv
