/*
 * Checks that the automatic scrolling stays idle until activated, turns round at the top end and
 * stops for good once the list view reports a drag.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/ScrollView.h"
#include "support/GameHarness.h"
#include "ui/AutoScrollUntilTouched.h"

using namespace tv;

TEST(AutoScrollUntilTouched, RocksBetweenTheEndsUntilTheListIsDragged) {
  Log::SetEcho(false);
  GameHarness game{nullptr, 0.05};
  ASSERT_TRUE(game.Start());
  Scene& scene = game.GetEngine().GetScene();
  GameObject* list = scene.CreateObject("List");
  auto* bar = scene.CreateObject("Bar")->AddComponent<ScrollBar>();
  auto* view = list->AddComponent<ScrollView>();
  GameObject* hint = scene.CreateObject("Hint");
  // Kept inactive until its fields are set, so the component first becomes active with its bar and
  // list in place.
  hint->SetActive(false);
  auto* scroller = hint->AddComponent<AutoScrollUntilTouched>();
  scroller->SelfProgressBar = bar;
  scroller->ListView = view;
  scroller->Speed = 0.5f;  // per second, so a few frames show the turn
  hint->SetActive(true);

  bar->SetValue(0.9f);
  game.Step(2);
  EXPECT_FLOAT_EQ(bar->Value(), 0.9f) << "untouched by default: nothing moves until activated";

  scroller->Activate();
  game.Step(2);
  // Two frames of 0.05 s at 0.5 per second add 0.05 to 0.9.
  EXPECT_NEAR(bar->Value(), 0.95f, 1e-4f);
  game.Step(4);  // reaches the top end and turns
  EXPECT_FALSE(scroller->IsIncrementing);
  EXPECT_LT(bar->Value(), 1.0f);

  // Raises the view's drag event directly; no pointer is involved.
  view->OnDragStarted.Invoke();
  const float held = bar->Value();
  game.Step(4);
  EXPECT_TRUE(scroller->HasBeenTouched);
  EXPECT_FLOAT_EQ(bar->Value(), held);
  Log::SetEcho(true);
}
