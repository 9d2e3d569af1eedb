/*
 * Clicks menu buttons in a running game and checks what follows: screens, popups, questions,
 * sounds, adverts and opened links. The fixture starts a game for each test and adds one button of
 * its own, whose action Run swaps before clicking it. Most tests walk a table of rows, and rows
 * within a test share the same game, so state carries over from one to the next. The MenuLinks
 * tests call the link functions directly, without a game, and the last test looks for a button
 * behind each action.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "flight/FlightManager.h"
#include "host/ADManager.h"
#include "missions/LevelManager.h"
#include "missions/RingPopupHandler.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/widgets/Label.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "tutorial/TutorialManager.h"
#include "ui/FeedbackPopupHandler.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuLinks.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/OptionsButtonManager.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"
#include "views/MinimapManager.h"
#include "world/SetHDMapButtonState.h"
#include "world/SkyboxManager.h"

using namespace tv;

namespace {
using BA = MenuButtonHandler::ButtonAction;
using S = MenuScreenManager::ScreenNames;
using Q = QuestionPopupManager::QuestionTypes;
using Sound = SoundManager::SoundList;

class MenuActionsTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // A failure here ends SetUp at once and the test body is not run, so the pointers below are
    // set whenever a test uses them.
    ASSERT_TRUE(game.Start());
    screens = MenuScreenManager::Instance;
    gm = GameManager::Instance;
    lm = LevelManager::Instance;
    sdm = SaveDataManager::Instance;
    // A message left open by the start would otherwise be taken for the result of the first
    // action.
    if (MessagePopupHandler::Instance->IsShowing()) MessagePopupHandler::Instance->Close();
    // Links are recorded instead of opened, and true reports success to the caller. The callback
    // holds this fixture, which is why TearDown removes it.
    Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    button = game.GetEngine().GetScene().CreateObject("Test Button")->AddComponent<MenuButtonHandler>();
    // With this flag set the button acts in OnClick, the only callback Run sends.
    button->RequireClickAction = true;
  }
  void TearDown() override {
    Application::SetUrlOpener(nullptr);
    Log::SetEcho(true);
  }
  // Runs one action as a click would and lets the screens settle; the sound it ended with.
  std::string Run(BA action) {
    // Both sounds are silenced first, so whatever plays after the click comes from this action and
    // not from an earlier one.
    SoundManager::Instance->StopSound(Sound::MenuButtonClick);
    SoundManager::Instance->StopSound(Sound::MenuButtonDeny);
    button->CurrentButtonAction = action;
    button->OnClick();
    // Read before the screens settle, since the frames run there could let a short sound end. Deny
    // is tested first and wins if both are playing.
    const char* sound = SoundManager::Instance->IsSoundPlaying(Sound::MenuButtonDeny)    ? "deny"
                        : SoundManager::Instance->IsSoundPlaying(Sound::MenuButtonClick) ? "click"
                                                                                         : "none";
    game.SettleScreens();
    return sound;
  }
  // Gives an empty title while no message is showing, whatever text the label still holds.
  std::string Popup() const {
    return MessagePopupHandler::Instance->IsShowing() ? MessagePopupHandler::Instance->MessageTitleLabel->Text() : "";
  }
  // ActiveQuestion counts only while the popup is showing; a closed popup reads as Invalid.
  Q Question() const {
    return QuestionPopupManager::Instance->IsShowing() ? QuestionPopupManager::Instance->ActiveQuestion : Q::Invalid;
  }

  GameHarness game;
  MenuScreenManager* screens = nullptr;
  GameManager* gm = nullptr;
  LevelManager* lm = nullptr;
  SaveDataManager* sdm = nullptr;
  MenuButtonHandler* button = nullptr;
  std::vector<std::string> opened;
};

// Every menu action by what a player sees of it, from the intro in the menus.
TEST_F(MenuActionsTest, EachActionDoesWhatItsButtonPromises) {
  // One click: before prepares the game, seen is what must hold once the screens have settled, and
  // advert is the current one after the click, which may be left from an earlier row.
  struct Row {
    BA action;
    std::function<void()> before;
    std::function<bool()> seen;
    const char* sound;
    ADManager::ADName advert;
  };
  using AD = ADManager::ADName;
  const auto none = [] {};
  // The order matters, as each row starts from what the rows before it left. BackscreenNo closes
  // the screen that Back opened, and StarsTotalClicked expects the advert that Options asked for.
  // A row that is moved or inserted can change the advert expected further down. BackscreenYes
  // comes last because it asks the engine to quit.
  const Row rows[] = {
      {BA::Back, none, [&] { return screens->IsScreenOpen(S::Backscreen) && gm->IsPaused; }, "click", AD::BackBtnAD},
      {BA::BackscreenNo, none, [&] { return !screens->IsScreenOpen(S::Backscreen) && !gm->IsPaused; }, "click",
       AD::BackBtnAD},
      {BA::IntroPlay, [&] { sdm->PlaneInfo[0].HasCompletedTraining = false; },
       [&] {
         // While the first plane's training is unfinished, play goes straight to choosing a plane
         // for level 0; the next row finishes the training and gets the level list instead.
         return screens->IsScreenOpen(S::PlaneSelect) && lm->ActiveLevelID == 0 &&
                lm->ActiveLevelState == LevelManager::PlayerLevelStates::PlaneSelection;
       },
       "click", AD::IntroBtnAD},
      {BA::IntroPlay, [&] { sdm->PlaneInfo[0].HasCompletedTraining = true; },
       [&] { return screens->IsScreenOpen(S::LevelSelect) && !screens->IsScreenOpen(S::PlaneSelect); }, "click",
       AD::IntroBtnAD},
      {BA::BriefContinue, none,
       [&] {
         return screens->IsScreenOpen(S::PlaneSelect) &&
                lm->ActiveLevelState == LevelManager::PlayerLevelStates::PlaneSelection;
       },
       "click", AD::BriefContinueAD},
      {BA::Options,
       [&] {
         // The row before ended in plane selection, so the intro is brought back first; the
         // options must then open with the intro still open beneath.
         screens->OpenScreen(S::Intro, true);
         game.SettleScreens();
       },
       [&] { return screens->IsScreenOpen(S::Options) && screens->IsScreenOpen(S::Intro); }, "click", AD::OptionBtnAD},
      {BA::StarsTotalClicked, none, [&] { return Popup() == "获得的星星总数!"; }, "click", AD::OptionBtnAD},
      {BA::CloseMessagePopup, none, [&] { return Popup().empty(); }, "click", AD::OptionBtnAD},
      {BA::ExplainCashPerStar, none, [&] { return Popup() == "每颗星星赚取的现金!"; }, "click", AD::OptionBtnAD},
      {BA::ClassStatsInfo, none,
       [&] { return MessagePopupHandler::Instance->MessageBodyLabel->Text().starts_with("这是你的所有统计 "); },
       "click", AD::OptionBtnAD},
      {BA::GameHelp, none, [&] { return Question() == Q::ReplayTutorialPT1; }, "click", AD::YesNoPopAD},
      {BA::QuestionPopupNo, none, [&] { return Question() == Q::Invalid; }, "click", AD::YesNoPopAD},
      {BA::QuitLevelToMenu, none, [&] { return Question() == Q::QuitLevel; }, "click", AD::YesNoPopAD},
      {BA::QuestionPopupYes, none,
       [&] { return screens->IsScreenOpen(S::LevelSelect) || screens->IsScreenOpen(S::Intro); }, "click",
       AD::YesNoPopAD},
      {BA::DownloadHDMap, none, [&] { return Question() == Q::DownloadHDMap; }, "click", AD::YesNoPopAD},
      {BA::RemoveHDMap, none, [&] { return Question() == Q::RemoveHDMap; }, "click", AD::YesNoPopAD},
      {BA::GiveFeedback, none, [&] { return FeedbackPopupHandler::Instance->MessageContainer->ActiveSelf(); }, "click",
       AD::YesNoPopAD},
      {BA::CloseFeedbackPopup, none, [&] { return !FeedbackPopupHandler::Instance->MessageContainer->ActiveSelf(); },
       "click", AD::YesNoPopAD},
      {BA::RingTotalClicked, none, [&] { return RingPopupHandler::Instance->IsShowing(); }, "click", AD::YesNoPopAD},
      {BA::CloseRingPopup, none, [&] { return !RingPopupHandler::Instance->IsShowing(); }, "click", AD::YesNoPopAD},
      {BA::ShowScreenLock, none, [] { return true; }, "click", AD::YesNoPopAD},
      {BA::ScreenLockOverlay, none, [] { return true; }, "deny", AD::YesNoPopAD},
      // The training always flies in sunshine: the storm is asked for on a mission.
      {BA::DebugThunder, [&] { lm->SetActiveLevelID(1); },
       [&] { return SkyboxManager::Instance->CurrentWeatherState == SkyboxManager::WeatherStates::ThunderStorms; },
       "click", AD::YesNoPopAD},
      {BA::DebugSunny, none,
       [&] { return SkyboxManager::Instance->CurrentWeatherState == SkyboxManager::WeatherStates::Sunny; }, "click",
       AD::YesNoPopAD},
      {BA::SetTiltControls, [&] { TutorialManager::Instance->SetTutorialsPaused(true); },
       [&] {
         // The lessons were paused beforehand, so this also shows that choosing a control scheme
         // resumes them.
         return gm->ActiveControlMode == ControlModes::Accelerometer && !TutorialManager::Instance->IsTutorialsPaused;
       },
       "click", AD::YesNoPopAD},
      {BA::SetButtonControls, none, [&] { return gm->ActiveControlMode == ControlModes::Buttons; }, "click",
       AD::YesNoPopAD},
      {BA::CompleteReturnToMenu, none,
       [&] {
         return screens->IsScreenOpen(S::LevelSelect) && lm->ActiveLevelState == LevelManager::PlayerLevelStates::Menu;
       },
       "click", AD::YesNoPopAD},
      {BA::RetryLevel, [&] { lm->TotalFailsThisSession = 0; }, [&] { return lm->TotalFailsThisSession == 1; }, "click",
       AD::RetryAD},
      {BA::BackscreenYes, none, [&] { return game.GetEngine().QuitRequested(); }, "click", AD::RetryAD},
  };
  // The checks do not stop the loop, so one broken action can make later rows fail too; the first
  // failure reported is the one to look at.
  for (const Row& r : rows) {
    SCOPED_TRACE(MenuButtonHandler::ActionName(r.action));
    r.before();
    EXPECT_EQ(Run(r.action), r.sound);
    EXPECT_TRUE(r.seen());
    EXPECT_EQ(ADManager::CurrentAD(), r.advert);
  }
}

// 57 and -1 lie just outside the range 0 to 56 that ActionsBound scans, and the others are gaps
// inside it. Such a number must not request an advert either, so the request count is compared
// around the click.
TEST_F(MenuActionsTest, NumbersThatNameNoActionOnlyDeny) {
  for (int v : {7, 8, 9, 10, 12, 57, -1}) {
    const int adverts = ADManager::Requests();
    EXPECT_EQ(Run(static_cast<BA>(v)), "deny") << v;
    EXPECT_EQ(ADManager::Requests(), adverts) << v;
  }
}

// Which of the press, release and click callbacks act, by the button's two flags.
TEST_F(MenuActionsTest, TheFlagsChooseWhenAButtonActs) {
  // The three numbers say whether the action runs on press, release and click. RequireClickAction
  // overrides the other flag: with both set only the click acts. With neither, only the press
  // does.
  struct Row {
    bool requireClick, sendAgain;
    int onPress, onRelease, onClick;
  } rows[] = {{true, false, 0, 0, 1}, {false, true, 1, 1, 0}, {false, false, 1, 0, 0}, {true, true, 0, 0, 1}};
  for (const Row& r : rows) {
    button->CurrentButtonAction = BA::StarsTotalClicked;
    button->RequireClickAction = r.requireClick;
    button->SendAgainOnRelease = r.sendAgain;
    int runs = 0;
    // Closing the message first means that one showing afterwards was opened by f. The result is 1
    // or 0 for ran or not, not a count of runs.
    auto count = [&](const std::function<void()>& f) {
      MessagePopupHandler::Instance->Close();
      f();
      runs = MessagePopupHandler::Instance->IsShowing() ? 1 : 0;
      return runs;
    };
    EXPECT_EQ(count([&] { button->OnPress(true); }), r.onPress);
    EXPECT_EQ(count([&] { button->OnPress(false); }), r.onRelease);
    EXPECT_EQ(count([&] { button->OnClick(); }), r.onClick);
  }
}

// Steps are 0.5 and the result is held between 0.5 and 100: 0.8 would fall to 0.3 and stops at
// 0.5, 99.6 would reach 100.1 and stops at 100, while 1.5 simply becomes 1.0.
TEST_F(MenuActionsTest, TheStrengthStepsStopAtHalfAndAHundred) {
  struct Row {
    BA action;
    float from, to;
  } rows[] = {{BA::LowerPlaneStrengthMultiplier, 0.8f, 0.5f},
              {BA::LowerPlaneStrengthMultiplier, 1.0f, 0.5f},
              {BA::LowerPlaneStrengthMultiplier, 1.5f, 1.0f},
              {BA::RaisePlaneStrengthMultiplier, 99.6f, 100.0f},
              {BA::RaisePlaneStrengthMultiplier, 50.0f, 50.5f}};
  for (const Row& r : rows) {
    FlightManager::Instance->BreakForceMultiplier = r.from;
    Run(r.action);
    EXPECT_FLOAT_EQ(FlightManager::Instance->BreakForceMultiplier, r.to) << r.from;
  }
}

// The zoom buttons step by two; the minimap keeps the level inside its limits.
TEST_F(MenuActionsTest, TheMinimapZoomStepsByTwoInsideItsLimits) {
  MinimapManager* map = MinimapManager::Instance;
  // The limits are set here so the numbers below do not depend on the scene's own.
  map->MinZoom = 0.5f;
  map->MaxZoom = 5;
  map->ZoomLevel = 3;
  // Zooming in lowers the level: 3 becomes 1, then -1 is held at 0.5. Zooming out adds two, giving
  // 2.5, and later 4.5 + 2 = 6.5 is held at 5.
  Run(BA::MinimapZoomIn);
  EXPECT_FLOAT_EQ(map->ZoomLevel, 1);
  Run(BA::MinimapZoomIn);
  EXPECT_FLOAT_EQ(map->ZoomLevel, 0.5f);
  Run(BA::MinimapZoomOut);
  EXPECT_FLOAT_EQ(map->ZoomLevel, 2.5f);
  map->ZoomLevel = 4.5f;
  Run(BA::MinimapZoomOut);
  EXPECT_FLOAT_EQ(map->ZoomLevel, 5);
}

// The switch turns on only at the press that brings the counter to exactly 3. Two presses fall
// short, and starting from 3 the next press makes 4, which is past it. Reaching 3 with a window of
// 0 is too late.
TEST_F(MenuActionsTest, TheDebugSwitchTurnsOnAtItsCountInsideItsWindowOnly) {
  struct Row {
    const char* what;
    int pressedBefore, presses;
    float window;
    bool on;
  } rows[] = {{"the counting press in time", 0, 3, 1e6f, true},
              {"one short", 0, 2, 1e6f, false},
              {"a press past the count (the counter is never reset)", 3, 1, 1e6f, false},
              {"the counting press after the window", 0, 3, 0, false}};
  for (const Row& r : rows) {
    // This field holds the number of presses so far, despite its name. It and both unlock flags
    // are set again for each row, so no row inherits an earlier result.
    lm->DistanceFromDebug = r.pressedBefore;
    lm->DebugUnlockAllLevels = false;
    PlaneManager::Instance->DebugAllPlanesFree = false;
    gm->DebugModePressCount = 3;
    gm->DebugModeTimeWindow = r.window;
    for (int i = 0; i < r.presses; ++i) Run(BA::DebugMode);
    EXPECT_EQ(lm->DebugUnlockAllLevels, r.on) << r.what;
    EXPECT_EQ(PlaneManager::Instance->DebugAllPlanesFree, r.on) << r.what;
    EXPECT_EQ(Popup() == "debug mode!", r.on) << r.what;
    // Otherwise the message from a row that turned the mode on would still be showing when the
    // next row reads Popup.
    MessagePopupHandler::Instance->Close();
  }
}

// Each row clicks two buttons but expects only the web links to be handed on, in click order. The
// last row loses its mailto address and keeps the store, whose capital HTTP still counts as a web
// scheme.
TEST_F(MenuActionsTest, LinksOpenOnlyOverTheWebAndTheMailIsBuiltForMailPrograms) {
  struct Row {
    std::string moreGames, store;
    std::vector<std::string> opens;  // the start of each link handed on
  } rows[] = {{"https://games.example/more",
               "https://store.example",
               {"https://games.example/more", "https://store.example/store/apps/details?id="}},
              {"javascript:alert(1)", "file:///etc", {}},
              {"mailto:someone@example.com", "HTTP://store.example", {"HTTP://store.example/store/apps/details?id="}}};
  for (const Row& r : rows) {
    opened.clear();
    gm->MoreGamesURL = r.moreGames;
    gm->StoreBaseURL = r.store;
    Run(BA::IntroMoreGames);
    Run(BA::BackscreenRate);
    // Stops the test on a mismatch, because the loop below indexes both lists by the same number.
    ASSERT_EQ(opened.size(), r.opens.size()) << r.moreGames;
    for (size_t i = 0; i < opened.size(); ++i) EXPECT_TRUE(opened[i].starts_with(r.opens[i])) << opened[i];
  }
  opened.clear();
  // The list is split at commas and trimmed. The middle entry carries a query of its own and is
  // dropped whole, so the link keeps the other two addresses without spaces.
  gm->FeedbackRecipients = "help@example.com, bad?cc=x@evil.example ,second@example.com";
  Run(BA::FeedbackContactButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "mailto:help@example.com,second@example.com?subject=Tervalis%20Feedback&body=");
}

// Characters that would end a part or start another are percent-encoded: '+' becomes %2B in an
// address, '&' becomes %26 in a subject and a line break %0A in the body. Other text is encoded
// byte by byte as UTF-8, so two Chinese characters give six codes. Unusable recipients are left
// out, and if none remain the whole link is empty.
TEST(MenuLinks, TheMailLinkKeepsEachPartInItsPlace) {
  struct Row {
    const char* recipients;
    const char* subject;
    const char* body;
    const char* link;
  } rows[] = {
      {"a@b.example", "Tervalis Feedback", "", "mailto:a@b.example?subject=Tervalis%20Feedback&body="},
      {"a+tag@b.example", "a&b=c?", "line\nnext", "mailto:a%2Btag@b.example?subject=a%26b%3Dc%3F&body=line%0Anext"},
      {"x@y.example", "飞行", "", "mailto:x@y.example?subject=%E9%A3%9E%E8%A1%8C&body="},
      {"a@b.example#frag", "s", "", ""},
      {"no-at-sign, @nolocal, nodomain@", "s", "", ""},
      {"ok@z.example,\tbad\x01@z.example", "s", "", "mailto:ok@z.example?subject=s&body="},
      {"", "s", "", ""},
  };
  // These tests have no fixture, so they turn the log echo off and on themselves.
  Log::SetEcho(false);
  for (const Row& r : rows)
    EXPECT_EQ(MenuLinks::FeedbackMailLink(r.recipients, r.subject, r.body), r.link) << r.recipients;
  Log::SetEcho(true);
}

TEST(MenuLinks, OnlyWebAddressesCountAsWebLinks) {
  struct Row {
    const char* url;
    bool web;
  } rows[] = {{"https://example.com", true},
              {"http://example.com/a?b", true},
              {"HTTPS://EXAMPLE.COM", true},
              {"https://", false},
              {"https:///path", false},
              {"ftp://example.com", false},
              {"mailto:a@b", false},
              {"file:///etc/passwd", false},
              {"javascript:x", false},
              {"https://exa mple.com", false},
              {"", false}};
  for (const Row& r : rows) EXPECT_EQ(MenuLinks::IsWebLink(r.url), r.web) << r.url;
  // The space and '&' in the id are encoded, so the id stays a single query value.
  EXPECT_EQ(MenuLinks::StoreLink("https://s.example", "com.a b&c"),
            "https://s.example/store/apps/details?id=com.a%20b%26c");
}

// Every action has a button somewhere in the game, and every option its button on the options screen.
TEST_F(MenuActionsTest, ActionsBound) {
  Scene& scene = game.GetEngine().GetScene();
  // Sets of action numbers, so several buttons with the same action count once.
  std::set<int> menu, options;
  // The fixture's own button is left out; it would otherwise pass for a real button of whatever
  // action it holds.
  for (MenuButtonHandler* h : scene.FindComponents<MenuButtonHandler>(true))
    if (h != button) menu.insert(static_cast<int>(h->CurrentButtonAction));
  // The HD map's one button offers the download or the removal, as the map is there or not.
  if (!scene.FindComponents<SetHDMapButtonState>(true).empty())
    menu.insert({static_cast<int>(BA::DownloadHDMap), static_cast<int>(BA::RemoveHDMap)});
  for (OptionsButtonHandler* h : scene.FindComponents<OptionsButtonHandler>(true))
    options.insert(static_cast<int>(h->CurrentButtonAction));
  int menuActions = 0, boundMenu = 0;
  std::string missing;
  // Walks the whole number range and skips the gaps, so menuActions counts only real actions.
  // Actions without a button are gathered by name for the failure message.
  for (int v = 0; v <= 56; ++v) {
    if (!MenuButtonHandler::IsAction(v)) continue;
    ++menuActions;
    if (menu.count(v))
      ++boundMenu;
    else
      missing += std::string(missing.empty() ? "" : ", ") + MenuButtonHandler::ActionName(static_cast<BA>(v));
  }
  int boundOptions = 0;
  // The options are numbered 0 to 14 without gaps, so each of the 15 must be found.
  for (int v = 0; v <= 14; ++v) boundOptions += options.count(v) ? 1 : 0;
  // Printed on success as well, so the totals can be read from the log of a passing run.
  std::printf("actions-bound: menu=%d/%d options=%d/15\n", boundMenu, menuActions, boundOptions);
  EXPECT_EQ(boundMenu, menuActions) << "without a button: " << missing;
  EXPECT_EQ(boundOptions, 15);
}

}  // namespace
