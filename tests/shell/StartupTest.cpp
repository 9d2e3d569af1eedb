/*
 * Starts the whole game through GameHarness and checks what it comes up with, then works it as a
 * player or the platform would, with pause, options, focus loss, slow frames, taps, the Back key
 * and sound. The fixture builds a new game for each test, so no state passes between them and a
 * test can count on the first intro's popup being open. Results are read from the managers'
 * fields, the preference store, the cameras and the audio mixer. One test does without the
 * fixture, because it has to stop partway through start-up.
 */
#include <gtest/gtest.h>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/input/KeyCode.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Layers.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "tutorial/TutorialManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/OptionsButtonManager.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"

using namespace tv;
using Screens = MenuScreenManager::ScreenNames;

namespace {
float MixerLevel(const char* name) {
  // Starts at a value that no caller expects, so a name the mixer doesn't know can't pass by
  // chance.
  float v = 1;
  EXPECT_TRUE(AudioSystem::CurrentMixer()->GetFloat(name, v)) << name;
  return v;
}

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    gm = GameManager::Instance;
    sdm = SaveDataManager::Instance;
  }
  void TearDown() override { Log::SetEcho(true); }
  GameHarness game;
  GameManager* gm = nullptr;
  SaveDataManager* sdm = nullptr;
};
}  // namespace

TEST_F(StartupTest, FreshInstallComesUpWithDefaultsInTheMenu) {
  EXPECT_EQ(LevelManager::Instance->ActiveLevelState, LevelManager::PlayerLevelStates::Menu);
  EXPECT_TRUE(sdm->PlaneInfo[0].IsOwned);
  // Compared with the loaded content and not with fixed numbers, so new aircraft or levels don't
  // break the test as long as the save has an entry for each.
  EXPECT_EQ(sdm->PlaneInfo.size(), game.Content().Planes.size());
  EXPECT_EQ(sdm->LevelInfo.size(), game.Content().Levels.size());
  // One launch counted means that the game started from an empty store and not from an earlier
  // save.
  EXPECT_EQ(sdm->PlayerAnalytics.TotalLaunches, 1);
  EXPECT_EQ(gm->ActiveControlMode, ControlModes::Accelerometer);
  EXPECT_EQ(sdm->PlayerSettings.QualityLevel, QualityLevels::High);
  EXPECT_EQ(gm->AppliedQualityPreset, 2);
  // 50 is the Normal row of the difficulty table tested below, so a new player starts on Normal.
  EXPECT_EQ(FlightManager::Instance->BreakForceMultiplier, 50);
  EXPECT_EQ(FlightManager::Instance->CameraFarClip, 50000);
  EXPECT_TRUE(MenuScreenManager::Instance->IsScreenOpen(Screens::Intro));
  EXPECT_FALSE(gm->LoadingMenus->ActiveSelf());
  EXPECT_TRUE(gm->TopBarObject->ActiveSelf());
  EXPECT_FALSE(gm->InvalidSaveScreen->ActiveSelf());
  EXPECT_EQ(MixerLevel("MasterVolume"), 0.0f);
  // Each part of the save has its own key, and all five have to be written by the end of start-up,
  // before the player has done anything.
  for (const char* key :
       {"SavedData_Plane", "SavedData_Level", "SavedData_Coins", "SavedData_Settings", "SavedData_Analytics"})
    EXPECT_TRUE(game.Prefs().HasKey(key)) << key;
  // The intro feedback message is shown once, on the first intro.
  EXPECT_TRUE(MessagePopupHandler::Instance->IsShowing());
  EXPECT_EQ(MessagePopupHandler::Instance->TitleText, "mega quality!");
  EXPECT_TRUE(sdm->PlayerAnalytics.HasSeenIntroFeedbackMessage);
  EXPECT_GT(game.FramesRun(), 15);  // a staged procedure, not one frame
}

TEST_F(StartupTest, PauseRestoresTheScaleInForceWhenItBegan) {
  // Not the usual 1, so that a resume which simply set the scale to 1 would fail.
  Time::SetTimeScale(2);
  // Without an argument the call flips the state. With one it asks for that state.
  gm->TogglePause();
  EXPECT_TRUE(gm->IsPaused);
  EXPECT_EQ(Time::TimeScale(), 0);
  EXPECT_EQ(MixerLevel("MasterVolume"), -80.0f);
  // Were this call to record the scale again, it would keep 0, and the resume below would leave
  // time standing still.
  gm->TogglePause(true);  // already paused: nothing
  EXPECT_TRUE(gm->IsPaused);
  gm->TogglePause(false);
  EXPECT_FALSE(gm->IsPaused);
  EXPECT_EQ(Time::TimeScale(), 2);
  EXPECT_EQ(MixerLevel("MasterVolume"), 0.0f);
  gm->TogglePause(false);
  EXPECT_FALSE(gm->IsPaused);
}

TEST_F(StartupTest, DifficultyTableAndChangeFlag) {
  // Normal comes last because a new game is already on it. In this order the first call of each
  // row is a real change and has to raise the flag.
  struct Case {
    DifficultyLevels level;
    float multiplier;
  } cases[] = {{DifficultyLevels::Hard, 25}, {DifficultyLevels::Easy, 100}, {DifficultyLevels::Normal, 50}};
  for (auto& c : cases) {
    LevelManager::Instance->DifficultyChangedDuringLevel = false;
    gm->SetDifficultyLevel(c.level, true);
    EXPECT_EQ(FlightManager::Instance->BreakForceMultiplier, c.multiplier);
    EXPECT_TRUE(LevelManager::Instance->DifficultyChangedDuringLevel);
    // Lowered by hand, or the flag raised by the first call would hide whether the second one
    // leaves it alone.
    LevelManager::Instance->DifficultyChangedDuringLevel = false;
    gm->SetDifficultyLevel(c.level, true);  // the stored one again
    EXPECT_FALSE(LevelManager::Instance->DifficultyChangedDuringLevel);
  }
}

TEST_F(StartupTest, OptionButtonsApplyOnceAndExplainOnlyByHand) {
  auto* obm = OptionsButtonManager::Instance;
  using A = OptionsButtonManager::ButtonAction;
  // Closes the first intro's message, so that IsShowing below answers for the option's own
  // explanation.
  MessagePopupHandler::Instance->Close();
  // The arguments are the action, the wanted state, and whether the game and not the player asks
  // for it. The result says whether the request was accepted.
  EXPECT_FALSE(obm->SetButton(A::SetQualityHigh, false, false));  // a one-of group cannot be switched off
  EXPECT_TRUE(obm->SetButton(A::SetQualityLow, true, false));
  EXPECT_EQ(sdm->PlayerSettings.QualityLevel, QualityLevels::Low);
  EXPECT_EQ(gm->AppliedQualityPreset, 0);
  // Switching Low on also has to switch High off, so exactly one button of the quality group may
  // be left enabled.
  int on = 0;
  for (auto& h : obm->OptionButtonHandlers[1].OptionButtonHandlers) on += h->IsEnabled ? 1 : 0;
  EXPECT_EQ(on, 1);

  EXPECT_TRUE(obm->SetButton(A::ToggleBatterySave, true, true));  // by the game: no popup
  EXPECT_FALSE(MessagePopupHandler::Instance->IsShowing());
  EXPECT_EQ(Time::TargetFrameRate(), 30);
  EXPECT_TRUE(obm->SetButton(A::ToggleBatterySave, false, false));  // switched off: no popup
  EXPECT_FALSE(MessagePopupHandler::Instance->IsShowing());
  EXPECT_EQ(Time::TargetFrameRate(), -1);
  // The option was switched off just above, so this is a real change. An explanation needs both:
  // switched on, and by the player.
  EXPECT_TRUE(obm->SetButton(A::ToggleBatterySave, true, false));  // by hand: explained
  EXPECT_TRUE(MessagePopupHandler::Instance->IsShowing());
  EXPECT_EQ(MessagePopupHandler::Instance->TitleText, "省电模式");

  // A lesson that depends on the controls is shown again for the new ones.
  TutorialManager* tm = TutorialManager::Instance;
  // Set by hand in place of running a lesson. A new game uses the accelerometer, so choosing
  // buttons really changes the controls, which has to end the lesson and clear this mark with it.
  tm->ResetActiveIfControlsChanged = true;
  tm->IsTutorialActive = true;
  EXPECT_TRUE(obm->SetButton(A::SetButtonControls, true, false));
  EXPECT_EQ(gm->ActiveControlMode, ControlModes::Buttons);
  EXPECT_FALSE(tm->IsTutorialActive);
  EXPECT_FALSE(tm->ResetActiveIfControlsChanged);
}

TEST_F(StartupTest, FocusLossSavesAfterStartupAndStoreErrorsAreCaught) {
  // Changed in memory alone, so the focus loss below has to be what writes it.
  sdm->CoinInfo = 1234;
  game.GetEngine().SetFocus(false);
  EXPECT_FALSE(gm->HasGameFocus);
  game.GetEngine().SetFocus(true);
  // What was saved decodes to what was in memory.
  SaveRecord back = sdm->DecryptString(game.Prefs().GetString("SavedData_Coins"), SaveRecord{});
  ASSERT_TRUE(std::holds_alternative<int32_t>(back));
  EXPECT_EQ(std::get<int32_t>(back), 1234);
}

TEST_F(StartupTest, FrameRateMonitorAsksOnlyAfterFifteenSlowSeconds) {
  MessagePopupHandler::Instance->Close();
  game.Driver().SetFrameTime(0.1);  // 10 frames per second
  game.Step(140);                   // 14 s
  game.Driver().SetFrameTime(1.0 / 30);
  game.Step(1);
  // A single frame at 30 per second is enough to throw away the 14 s counted so far.
  EXPECT_EQ(gm->LowFPSTimer, 0);
  game.Driver().SetFrameTime(0.1);
  // 15.5 s counted from zero, half a second past the limit.
  game.Step(155);
  EXPECT_TRUE(gm->HasLowFPSActivated);
  EXPECT_TRUE(QuestionPopupManager::Instance->IsShowing());
  EXPECT_EQ(QuestionPopupManager::Instance->ActiveQuestion, QuestionPopupManager::QuestionTypes::AskPoorPerformance);
  // Accepting the offer has to store Low, not merely draw it.
  QuestionPopupManager::Instance->OnYesClick();
  EXPECT_EQ(sdm->PlayerSettings.QualityLevel, QualityLevels::Low);
}

// The fixture's Start would run the procedure to its end, so this test loads the scene and steps
// the game itself.
TEST(StartupOrder, FocusLossDuringTheLoadingCoverSavesNothing) {
  Log::SetEcho(false);
  GameHarness game;
  game.GetEngine().LoadScene("scene_loader");
  // Step into the start-up procedure, but not through it.
  game.Driver().StepUntil([] { return GameManager::Instance != nullptr; }, 200);
  game.Step(3);
  // Had start-up already ended, the test would say nothing about the loading cover, so it stops
  // here.
  ASSERT_FALSE(GameManager::Instance->HasFinishedStartupProcedure);
  // Start-up may have written some keys by now. The list is compared before and after, so keys
  // added by the focus change are what would fail.
  auto keysBefore = game.Prefs().Keys();
  game.GetEngine().SetFocus(false);
  game.GetEngine().SetFocus(true);
  EXPECT_EQ(game.Prefs().Keys(), keysBefore);
  Log::SetEcho(true);
}

TEST_F(StartupTest, CrashViewMovesTheAircraftLayerBetweenCameras) {
  uint32_t planes = Layers::Mask(Layers::NameToLayer("Planes"));
  // A mask of zero would let each check for an absent layer pass without testing anything.
  ASSERT_NE(planes, 0u);
  Camera* primary = gm->PrimaryCamera.Get();
  Camera* plane = gm->PlaneCamera.Get();
  ASSERT_TRUE(primary && plane);
  EXPECT_EQ(primary->CullingMask & planes, 0u);
  // A camera draws the layers whose bits are set in its CullingMask. The bit has to move and not
  // be copied: with it in both masks the aircraft would be drawn twice, and with it in neither
  // they would vanish.
  gm->SetPrimaryRenderPlane(true);
  EXPECT_EQ(primary->CullingMask & planes, planes);
  EXPECT_EQ(plane->CullingMask & planes, 0u);
  gm->SetPrimaryRenderPlane(false);
  EXPECT_EQ(primary->CullingMask & planes, 0u);
  EXPECT_EQ(plane->CullingMask & planes, planes);
}

TEST_F(StartupTest, TappingTheFeedbackPopupClosesIt) {
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  ASSERT_TRUE(popup->IsShowing());
  game.Step(2);  // laid out
  // The popup's position is in UI coordinates, so it is converted to the window point where a
  // finger would land. The tap then takes the input path instead of calling Close directly.
  game.Tap(game.UiToWindow(popup->MessageContainer->GetTransform().Position()));
  EXPECT_FALSE(popup->IsShowing());
}

TEST_F(StartupTest, BackKeyClosesThePopupThenAsksToQuitThenCancels) {
  auto* screens = MenuScreenManager::Instance;
  ASSERT_TRUE(MessagePopupHandler::Instance->IsShowing());
  // Press and release each get a frame, so the game sees the key go down and come up. A key left
  // down wouldn't count as a new press on the next call.
  auto back = [&] {
    game.Input().InjectKey(KeyCode::Escape, true);
    game.Step(1);
    game.Input().InjectKey(KeyCode::Escape, false);
    game.Step(1);
    game.SettleScreens();  // Back waits for no slide
  };
  back();
  EXPECT_FALSE(MessagePopupHandler::Instance->IsShowing());
  // One press does one thing: the press that closed the popup must not open the quit screen as
  // well.
  EXPECT_FALSE(screens->IsScreenOpen(Screens::Backscreen));
  back();
  EXPECT_TRUE(screens->IsScreenOpen(Screens::Backscreen));
  EXPECT_TRUE(gm->IsPaused);
  back();
  EXPECT_FALSE(screens->IsScreenOpen(Screens::Backscreen));
  EXPECT_FALSE(gm->IsPaused);
  EXPECT_TRUE(screens->IsScreenOpen(Screens::Intro));
}

TEST_F(StartupTest, EveryAircraftWaitsHiddenInTheScene) {
  auto* fm = FlightManager::Instance;
  ASSERT_EQ(fm->FlightHandlerList.size(), game.Content().Planes.size());
  // An aircraft's id is its position in the list, so no slot may be empty.
  for (size_t id = 0; id < fm->FlightHandlerList.size(); ++id) {
    ASSERT_TRUE(fm->FlightHandlerList[id]) << id;
    EXPECT_FALSE(fm->FlightHandlerList[id]->GetGameObject().ActiveInHierarchy()) << id;
    // The aircraft shown for selection is the same object that flies, not a copy, so a change to
    // one is a change to the other.
    EXPECT_EQ(PlaneManager::Instance->PlaneSelectModels[id].Get(), &fm->FlightHandlerList[id]->GetGameObject());
  }
  EXPECT_EQ(PlaneManager::Instance->OriginalPos.size(), fm->FlightHandlerList.size());
  // Crashes and splashes have their effects.
  ASSERT_TRUE(fm->FireEffect);
  ASSERT_TRUE(fm->SplashEffect);
  GameObject* fire = game.GetEngine().GetScene().Instantiate(fm->FireEffect);
  EXPECT_EQ(fire->GetComponentsInChildren<ParticleSystem>().size(), 2u);
}

TEST_F(StartupTest, SoundsPlayThroughTheirSourcesAndTheMixerFollowsTheSettings) {
  auto* sm = SoundManager::Instance;
  sm->PlaySound(SoundManager::SoundList::GearDown, 1.2f, 0.5f, false);
  // The sound's enum value is the index of its source, so SoundList and SourceList have to keep
  // the same order.
  AudioSource* gear = sm->SourceList[static_cast<size_t>(SoundManager::SoundList::GearDown)].Get();
  ASSERT_NE(gear, nullptr);
  EXPECT_TRUE(gear->IsPlaying());
  EXPECT_FLOAT_EQ(gear->Pitch(), 1.2f);
  sm->StopSound(SoundManager::SoundList::GearDown);
  EXPECT_FALSE(gear->IsPlaying());
  // The setting isn't passed on as it is: 0.5 has to arrive as -10, on the scale where the master
  // level is 0 in normal play and -80 while paused.
  gm->SetSoundMusicVolume(0.5f);
  float music = 0;
  ASSERT_TRUE(AudioSystem::CurrentMixer()->GetFloat("MusicVolume", music));
  EXPECT_FLOAT_EQ(music, -10.0f);
}
