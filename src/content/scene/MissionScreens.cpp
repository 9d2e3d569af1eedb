/*
 * Lays out the widgets of five mission screens whose objects already exist. A table in
 * BuildMissionScreens pairs a screen id with a build function, and ScreenObject turns the id into
 * the object that the widgets hang under. Each build function receives a Screen, a small bundle of
 * scene, root and texts whose helpers add the panel, title, read-outs and buttons. The screen
 * objects must be registered with the menu manager first, because an id without an object is
 * passed over.
 */
#include "content/scene/MissionScreens.h"

#include "content/scene/GameScene.h"
#include "content/scene/SceneWidgets.h"
#include "missions/ScoreReadouts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetDefs.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuScreenManager.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using Screens = MenuScreenManager::ScreenNames;

// Each screen gives the primary colour to one button: back to the menu after a pass, retry after a
// failure, resume from pause.
const Color kPrimary(0.25f, 0.55f, 0.3f);
const Color kNeutral(0.2f, 0.27f, 0.4f);
const Color kFailed(1, 0.45f, 0.35f);

// One screen's recipe: its parent and the captions.
struct Screen {
  // Borrowed from the caller and used only while the build function runs; nothing here owns them.
  Scene& scene;
  Transform* root;
  const GameTexts& texts;

  void Panel(Vector2 size) {
    // Depth 10 keeps the backdrop behind the title, read-outs and buttons, which sit at 12.
    AddSprite(
        scene, root,
        {.name = "Backdrop", .sprite = "panel", .size = size, .depth = 10, .color = Palette::Backdrop, .alpha = 0.9f});
  }
  void Title(const char* caption, float y, Color color = Palette::Heading) {
    // The caption is a key looked up in the texts, not the words themselves; Button does the same.
    AddLabel(scene, root,
             {.name = "Title", .text = texts.Get(caption), .size = 44, .pos = {0, y}, .depth = 12, .color = color});
  }
  // A wrapped read-out label carrying its read-out component.
  template <class R>
  R* Readout(const char* name, int size, float y) {
    // The width stays at 820, which leaves 40 units on either side of the 900-wide panels that use
    // read-outs, and longer text makes the label taller instead.
    Label* l = AddLabel(scene, root,
                        {.name = name,
                         .size = size,
                         .pos = {0, y},
                         .depth = 12,
                         .width = 820,
                         .overflow = Label::Overflow::ResizeHeight});
    return l->GetGameObject().AddComponent<R>();
  }
  void Button(const char* name, const char* caption, BA action, Vector2 at, Color color) {
    AddButton(scene, root,
              {.name = name,
               .pos = at,
               .size = {240, 80},
               .depth = 12,
               .color = color,
               .action = action,
               .text = texts.Get(caption),
               .textSize = 28});
  }
};

GameObject* ScreenObject(MenuScreenManager& screens, Screens s) {
  const size_t i = static_cast<size_t>(s);
  // The enum value is the index into ScreenObjects, so the two must keep the same order. An id
  // past the end gives null instead of reading outside the list.
  return i < screens.ScreenObjects.size() ? screens.ScreenObjects[i].Get() : nullptr;
}

void BuildPass(Screen s) {
  s.Panel({900, 560});
  s.Title("PassTitle", 230);
  s.Readout<DisplayRandomPositiveMessage>("Positive Message", 26, 180);
  s.Readout<DisplayStarsUnlockedLabel>("Stars Unlocked", 28, 120);
  s.Readout<DisplayMoneyEarned>("Money Earned", 28, 50);
  s.Readout<DisplayPassengerFeedback>("Passenger Feedback", 20, -40);
  s.Readout<Display5StarsHint>("Stars Hint", 20, -150);
  s.Button("Retry Button", "PassRetry", BA::RetryLevel, {-150, -230}, kNeutral);
  s.Button("Menu Button", "PassMenu", BA::CompleteReturnToMenu, {150, -230}, kPrimary);
}

void BuildFail(Screen s) {
  s.Panel({900, 520});
  s.Title("FailTitle", 210, kFailed);
  s.Readout<DisplayShortFailureReason>("Failure Reason", 30, 150);
  s.Readout<DisplayFailTips>("Failure Tips", 22, 20);
  s.Button("Retry Button", "FailRetry", BA::RetryLevel, {-150, -200}, kPrimary);
  s.Button("Menu Button", "FailMenu", BA::CompleteReturnToMenu, {150, -200}, kNeutral);
}

void BuildTrainingFail(Screen s) {
  s.Panel({800, 400});
  s.Title("TrainingFailTitle", 130);
  // This text is fixed when the screen is built, so it is a plain label without a read-out
  // component.
  AddLabel(s.scene, s.root,
           {.name = "Body", .text = s.texts.Get("TrainingFailBody"), .size = 28, .pos = {0, 40}, .depth = 12});
  s.Button("Retry Button", "FailRetry", BA::RetryLevel, {0, -110}, kPrimary);
}

void BuildPause(Screen s) {
  s.Panel({560, 460});
  s.Title("PauseTitle", 170);
  s.Button("Resume Button", "PauseResume", BA::ResumeGame, {0, 70}, kPrimary);
  s.Button("Retry Button", "PauseRetry", BA::RetryLevel, {0, -30}, kNeutral);
  s.Button("Quit Button", "PauseMenu", BA::QuitLevelToMenu, {0, -130}, kNeutral);
}

void BuildControlSelection(Screen s) {
  s.Panel({700, 360});
  s.Title("ControlTitle", 110);
  s.Button("Buttons Button", "ControlButtons", BA::SetButtonControls, {-150, -40}, kPrimary);
  s.Button("Tilt Button", "ControlTilt", BA::SetTiltControls, {150, -40}, kNeutral);
}
}  // namespace

void BuildMissionScreens(Scene& scene, MenuScreenManager& screens, const GameContent& content) {
  struct Entry {
    Screens screen;
    void (*build)(Screen);
  } entries[] = {{Screens::Pass, BuildPass},
                 {Screens::Fail, BuildFail},
                 {Screens::TrainingFail, BuildTrainingFail},
                 {Screens::PauseScreen, BuildPause},
                 {Screens::ControlSelection, BuildControlSelection}};
  // A screen without an object is skipped and the others are still built. Nothing checks for
  // widgets from an earlier call, so a second call would stack another set on the same screens.
  for (const Entry& e : entries)
    if (GameObject* o = ScreenObject(screens, e.screen)) e.build(Screen{scene, &o->GetTransform(), content.Texts});
}

}  // namespace tv
