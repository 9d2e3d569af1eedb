/*
 * Keeps one compile-time table of screens and turns it into scene objects in two passes.
 * CreateScreenObjects sizes the manager's lists and fills in hidden objects; BuildScreens then
 * finds each object again through GameSceneContext::Screen and hands it to its recipe. The first
 * pass has to run before the second, because a recipe needs an object to build under. The
 * enumeration's numbers double as list indices, so compile-time checks keep table and enumeration
 * in step.
 */
#include "content/scene/ScreenTable.h"

#include <string>
#include <string_view>

#include "content/scene/FlightHud.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/SceneWidgets.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {

using S = MenuScreenManager::ScreenNames;

// To add a screen: write its recipe in its own file and give its line a `.build`.
constexpr ScreenDef kScreens[] = {
    {.screen = S::Intro, .object = "Intro", .build = BuildIntroScreen},
    {.screen = S::LevelSelect, .object = "LevelSelect", .build = BuildLevelSelectScreen},
    {.screen = S::Brief, .object = "Brief", .build = BuildBriefScreen},
    {.screen = S::PlaneSelect, .object = "PlaneSelect", .build = BuildPlaneSelectScreen},
    {.screen = S::Options, .object = "Options", .build = BuildOptionsScreen},
    {.screen = S::Backscreen, .object = "Backscreen", .build = BuildBackScreen},
    {.screen = S::Loading, .object = "Loading", .build = BuildLoadingScreen},
    {.screen = S::TrainingFail, .object = "TrainingFail", .build = BuildTrainingFailScreen},
    {.screen = S::Fail, .object = "Fail", .build = BuildFailScreen},
    {.screen = S::PauseScreen, .object = "PauseScreen", .build = BuildPauseScreen},
    {.screen = S::Pass, .object = "Pass", .build = BuildPassScreen},
    {.screen = S::ControlSelection, .object = "ControlSelection", .build = BuildControlSelectionScreen},
    {.screen = S::Ingame, .object = "Ingame", .build = BuildIngameScreen},
};

// Unknown's own number serves as the list length, so valid indices end one below it and Unknown
// has to stay the last member.
constexpr int kSlots = static_cast<int>(S::Unknown);

// The string_view makes this compare the text; two plain const char pointers would compare
// addresses.
constexpr bool NamesAScreen(int slot) {
  return std::string_view(MenuScreenManager::ScreenName(static_cast<S>(slot))) != "Unknown";
}

// Each member of ScreenNames but Unknown has exactly one line, in the enumeration's order; a number that names no
// member (slot 4) has none. ScreenName's switch covers every member, so a new one shows up here.
constexpr bool CoversTheEnumeration() {
  // Slot 4 has no line and names no member, so 0 matches 0; a screen listed twice gives 2 against
  // 1 and fails.
  for (int slot = 0; slot < kSlots; ++slot) {
    int lines = 0;
    for (const ScreenDef& d : kScreens) lines += static_cast<int>(d.screen) == slot;
    if (lines != (NamesAScreen(slot) ? 1 : 0)) return false;
  }
  // Starting at -1 lets number 0 come first. The upper bound catches a line left at the default
  // Unknown, which the slot loop never counts.
  int previous = -1;
  for (const ScreenDef& d : kScreens) {
    if (static_cast<int>(d.screen) <= previous || static_cast<int>(d.screen) >= kSlots) return false;
    previous = static_cast<int>(d.screen);
  }
  return true;
}
static_assert(CoversTheEnumeration(),
              "the screen table needs one line per ScreenNames member, in its order (none for slot 4)");
// The coverage check alone would accept a member numbered 4 that has its own line; this pins the
// gap.
static_assert(!NamesAScreen(4), "slot 4 of ScreenNames stays empty");

}  // namespace

std::span<const ScreenDef> ScreenTable() { return kScreens; }

// Gives null without a manager, for an index past the list (Unknown, or any screen before
// CreateScreenObjects has run) and for an empty slot, so callers must test the result.
Transform* GameSceneContext::Screen(MenuScreenManager::ScreenNames s) const {
  GameObject* o = nullptr;
  const size_t i = static_cast<size_t>(s);
  if (Screens && i < Screens->ScreenObjects.size()) o = Screens->ScreenObjects[i].Get();
  return o ? &o->GetTransform() : nullptr;
}

void CreateScreenObjects(GameSceneContext& ctx) {
  TV_ERR_FAIL_COND_MSG(!ctx.Screens, "Game scene: no MenuScreenManager for the screen objects");
  // Both lists get their full length first, which keeps the indexing below in range; slots without
  // a table line stay empty references.
  ctx.Screens->ScreenObjects.assign(kSlots, Ref<GameObject>());
  ctx.Screens->ScreenTweens.assign(kSlots, Ref<ScreenTweenHandler>());
  for (const ScreenDef& d : kScreens)
    ctx.Screens->ScreenObjects[static_cast<size_t>(d.screen)] = HiddenObject(ctx.TheScene, ctx.UiRoot, d.object);
}

void BuildScreens(GameSceneContext& ctx) {
  for (const ScreenDef& d : kScreens) {
    if (!d.build) continue;  // a screen whose content comes later
    Transform* screen = ctx.Screen(d.screen);
    // A missing object costs only its own screen: the error is logged and the loop goes on to the
    // next recipe.
    TV_ERR_CONTINUE_MSG(!screen, std::string("Game scene: screen \"") + d.object + "\" has no object");
    d.build(ctx, *screen);
  }
}

}  // namespace tv
