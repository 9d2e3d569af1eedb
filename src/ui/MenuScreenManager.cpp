/*
 * Opens, closes and stacks the menu screens around their slides. ScreenObjects and ScreenTweens
 * are indexed by the ScreenNames value, while ActiveScreens lists the open screens, oldest first.
 * A sliding close is counted in TotalScreensWaitingClose until TweenCloseScreenFinish switches the
 * object off and lowers the count. OpenScreen either acts at once or parks the request in
 * QueuedOpenScreenRequests, which ReleaseQueue replays when no screen slides in or waits to close.
 * Back walks ActiveScreens from the newest screen down.
 */
#include "ui/MenuScreenManager.h"

#include "flight/AccelerometerManager.h"
#include "flight/ButtonStateHandler.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/input/Input.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
std::string Name(MenuScreenManager::ScreenNames s) { return MenuScreenManager::ScreenName(s); }
}  // namespace

// The filter compares numeric values, so it depends on the order of LogType: types numbered above
// MinLogLevel are dropped.
void MenuScreenManager::Diagnostic(LogType type, const std::string& message) const {
  if (static_cast<int>(type) > static_cast<int>(MinLogLevel)) return;
  switch (type) {
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception: Log::Error(message); break;
    case LogType::Warning: Log::Warning(message); break;
    default: Log::Info(message); break;
  }
}

// A negative value becomes a huge index through the cast, so the one range check covers both ends
// and gives null.
GameObject* MenuScreenManager::ScreenObject(ScreenNames s) const {
  size_t i = static_cast<size_t>(s);
  return i < ScreenObjects.size() ? ScreenObjects[i].Get() : nullptr;
}

// Both arrays must keep the same order, because the screen's index in ScreenObjects picks its
// tween. Null means the screen opens and closes without a slide.
ScreenTweenHandler* MenuScreenManager::TweenOf(const GameObject* screen) const {
  const int id = GetScreenID(screen);
  return id >= 0 && id < static_cast<int>(ScreenTweens.size()) ? ScreenTweens[static_cast<size_t>(id)].Get() : nullptr;
}

bool MenuScreenManager::IsScreenOpen(ScreenNames s) const { return GetActiveScreenID(ScreenObject(s)) >= 0; }

MenuScreenManager::ScreenNames MenuScreenManager::GetScreenName(const GameObject* obj) const {
  int id = GetScreenID(obj);
  return id < 0 ? ScreenNames::Unknown : static_cast<ScreenNames>(id);
}

// The test on obj keeps a null argument from matching an empty slot.
int MenuScreenManager::GetScreenID(const GameObject* obj) const {
  for (size_t i = 0; i < ScreenObjects.size(); ++i)
    if (obj && ScreenObjects[i].Get() == obj) return static_cast<int>(i);
  return -1;
}

// The result is a position in opening order, not a ScreenNames value; the callers here use only
// its sign.
int MenuScreenManager::GetActiveScreenID(const GameObject* obj) const {
  for (size_t i = 0; i < ActiveScreens.size(); ++i)
    if (obj && ActiveScreens[i].Get() == obj) return static_cast<int>(i);
  return -1;
}

// The newest screen that has a say decides, and unlisted ones are passed over: Options over
// PauseScreen gives true, PauseScreen alone gives false. This governs the visible button;
// PreviousScreen still has rules for Intro, Backscreen and PauseScreen.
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

// Also sweeps out references whose object is gone, so that they don't linger in the opening order.
void MenuScreenManager::RemoveActive(GameObject* obj) {
  std::erase_if(ActiveScreens, [obj](const Ref<GameObject>& r) { return !r || r.Get() == obj; });
}

// Writes tweens only when it returns true, with the count of the first such screen.
bool MenuScreenManager::IsAnyScreenSlidingIn(int& tweens) const {
  for (const Ref<ScreenTweenHandler>& r : ScreenTweens)
    if (const ScreenTweenHandler* h = r.Get(); h && h->TotalActiveTweens > 0 && !h->IsTweeningOut()) {
      tweens = h->TotalActiveTweens;
      return true;
    }
  return false;
}

bool MenuScreenManager::IsAnyScreenSliding() const {
  for (const Ref<ScreenTweenHandler>& r : ScreenTweens)
    if (const ScreenTweenHandler* h = r.Get(); h && h->TotalActiveTweens > 0) return true;
  return false;
}

// Reached only when a screen replaces all the others; one laid over them with ForceCloseAll false
// skips its hook.
void MenuScreenManager::RunEnterHook(ScreenNames s) {
  switch (s) {
    case ScreenNames::PlaneSelect:
      if (PlaneManager::Instance) PlaneManager::Instance->OnEnterPlaneSelection();
      break;
    case ScreenNames::LevelSelect:
      if (LevelManager::Instance) LevelManager::Instance->OnEnterLevelSelection();
      break;
    case ScreenNames::Intro:
      if (GameManager::Instance) GameManager::Instance->OnEnterIntroScreen();
      break;
    default: break;
  }
}

// A request that cannot run yet waits in the queue, once.
void MenuScreenManager::Enqueue(ScreenNames s, bool ForceCloseAll, const std::string& why) {
  // Only the name is compared, so the ForceCloseAll of the request already waiting stands.
  for (const QueuedScreenRequests& q : QueuedOpenScreenRequests)
    if (q.ScreenName == s) {
      Diagnostic(LogType::Log, "Requested to open " + Name(s) + " however this screen is already queued to open!");
      return;
    }
  Diagnostic(LogType::Log, "Screen " + Name(s) + " has been queued because " + why);
  QueuedOpenScreenRequests.emplace_back(s, ForceCloseAll);
}

// A full switch usually passes through here twice. Going from LevelSelect to Intro, the first call
// starts the slide-out of LevelSelect, finds one screen waiting to close and queues Intro. When
// that slide ends, ReleaseQueue calls again, nothing is left to close, and Intro opens.
void MenuScreenManager::OpenScreen(ScreenNames s, bool ForceCloseAll) {
  // Dropping it would lose a player's choice made while a screen comes in (leaving a flight
  // from a pause screen still sliding in): it runs once the screen rests.
  if (int tweens = 0; IsAnyScreenSlidingIn(tweens)) {
    Enqueue(s, ForceCloseAll, std::to_string(tweens) + " tweens are still playing in!");
    return;
  }
  Diagnostic(LogType::Log, "OpenScreen " + Name(s) + " and ForceCloseAll: " + (ForceCloseAll ? "True" : "False"));
  // Passes false because this request does its own waiting below; a queued close would run later
  // and take the new screen with it.
  if (ForceCloseAll) CloseAllScreens(false);
  if (s == ScreenNames::Unknown) return;
  // A screen whose slide-out has begun (the close of step 3) is on its way out: it opens again
  // once it is gone, through the queue.
  const ScreenTweenHandler* tween = TweenOf(ScreenObject(s));
  if (IsScreenOpen(s) && !(tween && tween->IsTweeningOut())) {
    Diagnostic(LogType::Log, "Requested to open " + Name(s) + " however this screen is already open!");
    return;
  }
  if (TotalScreensWaitingClose > 0) {
    Enqueue(s, ForceCloseAll, std::to_string(TotalScreensWaitingClose) + " tweens are still playing out!");
    return;
  }
  GameObject* o = ScreenObject(s);
  TV_ERR_FAIL_COND_MSG(!o, "MenuScreenManager: screen " + Name(s) + " has no object in ScreenObjects");
  Diagnostic(LogType::Log, "Screen opening");
  o->SetActive(true);
  ActiveScreens.emplace_back(o);
  // A slide with nothing to move ends inside TweenIn: the queue waits until this opening is done.
  Opening = true;
  if (ScreenTweenHandler* tween = TweenOf(o)) tween->TweenIn();
  Opening = false;
  // A screen laid over others leaves the hangar as it is, so it stays visible behind an overlay on
  // PlaneSelect.
  if (ForceCloseAll) {
    if (PlaneSelectHangar) PlaneSelectHangar->SetActive(s == ScreenNames::PlaneSelect);
    RunEnterHook(s);
  }
  UpdateBackButton();
}

// Step 2 of closing a screen: its slide-out starts, or it goes at once when it has no slide.
void MenuScreenManager::BeginClose(GameObject* screen, bool logRemoval) {
  if (ScreenTweenHandler* tween = TweenOf(screen)) {
    // A screen already in motion is left alone, so a slide-out under way is not counted a second
    // time.
    if (tween->TotalActiveTweens > 0) {
      Diagnostic(LogType::Log, tween->Name() + " is already tweening!");
      return;
    }
    // Counted first: a slide with nothing to move ends inside TweenOut.
    ++TotalScreensWaitingClose;
    Diagnostic(LogType::Log, tween->Name() + " added to tween out waits..");
    tween->TweenOut(screen);
    return;
  }
  // With no slide the close is complete here and the waiting count stays untouched, so OpenScreen
  // can go on to open in the same call.
  screen->SetActive(false);
  RemoveActive(screen);
  if (logRemoval) Diagnostic(LogType::Log, screen->Name() + " screen removed!");
  UpdateBackButton();
}

void MenuScreenManager::CloseScreen(ScreenNames s) {
  // An open screen has an object, so this check also keeps null from reaching BeginClose.
  if (!IsScreenOpen(s)) {
    Diagnostic(LogType::Warning, "Requested to close " + Name(s) + " however this screen was not open!");
    return;
  }
  BeginClose(ScreenObject(s), false);
}

void MenuScreenManager::CloseAllScreens(bool QueueRequest) {
  if (QueueRequest && TotalScreensWaitingClose > 0) {
    Diagnostic(LogType::Log, "CloseAllScreens queued!");
    // Unknown stands for closing without opening: OpenScreen closes everything for this entry and
    // then returns.
    QueuedOpenScreenRequests.emplace_back(ScreenNames::Unknown, true);
    return;
  }
  if (ActiveScreens.empty()) return;
  Diagnostic(LogType::Log, "Closing " + std::to_string(ActiveScreens.size()) + " screens");
  auto open = ActiveScreens;  // every open screen exactly once, even as entries go
  for (auto& r : open)
    if (GameObject* o = r.Get()) BeginClose(o, true);
}

// Switches off every registered object, listed as open or not, with no slide. The waiting count is
// not reset here, so slides cut short must still report to TweenCloseScreenFinish before the queue
// can move.
void MenuScreenManager::ForceCloseAllScreens() {
  // Emptied first: a slide cut short by the deactivation then reports a screen that is no
  // longer open, and still releases the queue.
  ActiveScreens.clear();
  // Released after the sweep: a screen opened halfway through would be switched off again.
  ForceClosing = true;
  for (auto& r : ScreenObjects)
    if (r) r->SetActive(false);
  ForceClosing = false;
  ReleaseQueue();
}

void MenuScreenManager::TweenCloseScreenFinish(GameObject* screen) {
  if (GetActiveScreenID(screen) >= 0) {
    screen->SetActive(false);
    RemoveActive(screen);
    UpdateBackButton();
  } else {
    Diagnostic(LogType::Error, "Attempted to close a screen which was not open!");
  }
  // Lowered even when the screen was no longer listed, to match the increment in BeginClose; a
  // count left above zero would hold the queue and block Back.
  --TotalScreensWaitingClose;
  ReleaseQueue();
}

void MenuScreenManager::TweenOpenScreenFinish() { ReleaseQueue(); }

// Queued requests run once nothing slides out or in any more.
void MenuScreenManager::ReleaseQueue() {
  int tweens = 0;
  // ForceClosing and Opening hold the queue while a sweep or an opening is half done, since slides
  // can end inside those calls and arrive here.
  if (ForceClosing || Opening || TotalScreensWaitingClose > 0 || QueuedOpenScreenRequests.empty() ||
      IsAnyScreenSlidingIn(tweens))
    return;
  // The count is fixed up front because OpenScreen may put a request back at the end. With Intro
  // and LevelSelect queued, Intro starts to slide in, LevelSelect is queued again, and the loop
  // stops after two passes instead of spinning.
  const size_t count = QueuedOpenScreenRequests.size();
  Diagnostic(LogType::Log, "There are " + std::to_string(count) + " screens waiting to be opened!");
  for (size_t i = 0; i < count && !QueuedOpenScreenRequests.empty(); ++i) {
    // Copied and erased before the call: Enqueue would otherwise find the entry still waiting and
    // drop the request, and OpenScreen can change the vector.
    const QueuedScreenRequests next = QueuedOpenScreenRequests.front();
    QueuedOpenScreenRequests.erase(QueuedOpenScreenRequests.begin());
    OpenScreen(next.ScreenName, next.CloseAllScreens);
  }
}

void MenuScreenManager::OnFrame() {
  if (Input::BackPressed()) PreviousScreen();
}

// The Back rule of one screen; false for screens that pass Back on.
bool MenuScreenManager::ApplyBackRule(ScreenNames top) {
  GameManager* gm = GameManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  auto setMenu = [lm] {
    if (lm) lm->SetLevelState(LevelManager::PlayerLevelStates::Menu);
  };
  switch (top) {
    case ScreenNames::Intro:
      setMenu();
      OpenScreen(ScreenNames::Backscreen, false);
      // OpenScreen may have queued the request or failed, so the game is paused only if Backscreen
      // really opened. The earlier pause state is kept for when Backscreen closes.
      if (IsScreenOpen(ScreenNames::Backscreen) && gm) {
        StoredPauseState = gm->IsPaused;
        gm->TogglePause(true);
      }
      return true;
    case ScreenNames::LevelSelect:
      setMenu();
      OpenScreen(ScreenNames::Intro, true);
      return true;
    case ScreenNames::Brief: CloseScreen(ScreenNames::Brief); return true;
    case ScreenNames::PlaneSelect: {
      setMenu();
      const SaveDataManager* sdm = SaveDataManager::Instance;
      // The first plane's record decides where Back leads. A missing manager or an empty list
      // counts as untrained and leads to Intro.
      const bool trained = sdm && !sdm->PlaneInfo.empty() && sdm->PlaneInfo[0].HasCompletedTraining;
      OpenScreen(trained ? ScreenNames::LevelSelect : ScreenNames::Intro, true);
      return true;
    }
    case ScreenNames::Options: CloseScreen(ScreenNames::Options); return true;
    case ScreenNames::Backscreen:
      CloseScreen(ScreenNames::Backscreen);
      if (gm) gm->TogglePause(StoredPauseState);
      return true;
    case ScreenNames::PauseScreen:
      CloseScreen(ScreenNames::PauseScreen);
      // Unpauses outright, whereas Backscreen puts back the stored state.
      if (gm) gm->TogglePause(false);
      if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
      return true;
    default: return false;  // loading, the results, the control choice and the HUD pass Back on
  }
}

// Back is ignored while anything slides, then goes to the first taker: a message popup, a question
// popup (as a No), the open screens, and last the pause screen. One press therefore undoes one
// layer.
void MenuScreenManager::PreviousScreen() {
  if (TotalScreensWaitingClose > 0 || IsAnyScreenSliding()) return;
  if (MessagePopupHandler::Instance && MessagePopupHandler::Instance->IsShowing()) {
    MessagePopupHandler::Instance->Close();
    return;
  }
  if (QuestionPopupManager::Instance && QuestionPopupManager::Instance->IsShowing()) {
    QuestionPopupManager::Instance->OnNoClick();
    return;
  }
  const auto open = ActiveScreens;  // rules open and close screens while we walk
  // With LevelSelect and Brief open, Brief takes the press and LevelSelect stays. An entry whose
  // object is gone has no rule and is passed over.
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (ApplyBackRule(GetScreenName(it->Get()))) return;
  // Reached when no open screen took Back, for example with just the HUD showing; during a level
  // the press then pauses the game.
  LevelManager* lm = LevelManager::Instance;
  if (lm && lm->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame) {
    OpenScreen(ScreenNames::PauseScreen, false);
    if (GameManager::Instance) GameManager::Instance->TogglePause(true);
  }
}

void MenuScreenManager::UpdateButtonStateHandlers() { ButtonStateHandler::UpdateAll(GetScene()); }

}  // namespace tv
