/*
 * Fills menu screens with their contents, each builder working beneath the screen transform it is
 * given. Buttons carry an action value instead of a callback, so what a tap does is decided by the
 * handlers. The level select and options builders also depend on the shared managers object: the
 * first needs a LevelManager there, the second adds its own manager to it.
 */
#include "content/scene/MenuScreens.h"

#include <initializer_list>
#include <string>

#include "content/scene/LevelPages.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "ui/OptionsButtonManager.h"

namespace tv {

void BuildIntroScreen(GameSceneContext& ctx, Transform& screen) {
  AddLabel(ctx.TheScene, &screen,
           {.name = "Title", .text = "Tervalis", .size = 96, .pos = {0, 200}, .depth = 5, .color = Palette::Title});
}

// The page container and the template of a page of level icons.
void BuildLevelSelectScreen(GameSceneContext& ctx, Transform& screen) {
  // The LevelManager must be on the managers object before this runs. Without one the error is
  // logged and the screen stays empty, as the next call dereferences the pointer.
  auto* levels = ctx.Managers->GetComponent<LevelManager>();
  TV_ERR_FAIL_COND_MSG(!levels, "Level select screen: the managers have no LevelManager for the level pages");
  BuildLevelPages(ctx.TheScene, *levels, screen.GetGameObject());
}

// Three one-of groups and the toggles, one handler per action.
void BuildOptionsScreen(GameSceneContext& ctx, Transform& screen) {
  // The manager sits with the other managers, while its handlers live under the options screen and
  // are reached through the groups.
  auto* options = ctx.Managers->AddComponent<OptionsButtonManager>();
  using A = OptionsButtonManager::ButtonAction;
  auto group = [&](bool oneOf, std::initializer_list<A> actions) {
    OptionsButtonManager::OptionHandlerGroups g;
    g.OnlyAllowOneActive = oneOf;
    for (A a : actions) {
      // The name ends in the number of the enumeration value, so reordering ButtonAction renames
      // these objects.
      GameObject* b = ctx.TheScene.CreateObject("Option " + std::to_string(static_cast<int>(a)), &screen);
      auto* h = b->AddComponent<OptionsButtonHandler>();
      h->CurrentButtonAction = a;
      g.OptionButtonHandlers.emplace_back(h);
    }
    options->OptionButtonHandlers.push_back(std::move(g));
  };
  // These toggles are independent of each other, so several may be on at once. The three groups
  // after it are choices where one option excludes the others.
  group(false, {A::ToggleNotifications, A::ToggleNotificationsVibration, A::ToggleNotificationsSound, A::ToggleSound,
                A::ToggleSoundMusic, A::ToggleSoundEffects, A::ToggleBatterySave});
  group(true, {A::SetQualityHigh, A::SetQualityMedium, A::SetQualityLow});
  group(true, {A::SetTiltControls, A::SetButtonControls});
  group(true, {A::SetDifficultyHard, A::SetDifficultyNormal, A::SetDifficultyEasy});
}

// The exit confirmation: quit, or back to where the player was.
void BuildBackScreen(GameSceneContext& ctx, Transform& screen) {
  Scene& s = ctx.TheScene;
  // The backdrop's depth is one below the question and both buttons, which keeps them visible on
  // it.
  AddSprite(s, &screen,
            {.name = "Backdrop",
             .sprite = "panel",
             .size = {560, 260},
             .depth = 30,
             .color = Palette::Backdrop,
             .alpha = 0.92f});
  AddLabel(s, &screen,
           {.name = "Question",
            .text = "要退出游戏吗?",
            .size = 40,
            .pos = {0, 60},
            .depth = 31,
            .color = Palette::Heading});
  using BA = MenuButtonHandler::ButtonAction;
  AddButton(s, &screen,
            {.name = "Quit",
             .pos = {-120, -50},
             .depth = 31,
             .color = Color(0.75f, 0.25f, 0.2f),
             .action = BA::BackscreenYes,
             .text = "退出"});
  AddButton(s, &screen,
            {.name = "Stay",
             .pos = {120, -50},
             .depth = 31,
             .color = Color(0.25f, 0.55f, 0.3f),
             .action = BA::BackscreenNo,
             .text = "继续"});
}

}  // namespace tv
