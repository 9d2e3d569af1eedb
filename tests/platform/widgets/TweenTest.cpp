/*
 * Runs tweens on a sprite for a known number of fixed frames and checks their factor, the value
 * they apply and the moment they report completion. A play call sets the direction, later updates
 * move the factor between 0 and 1, and OnFinished fires from an update. The tests cover turning
 * round midway, callbacks that change the list or start other tweens, paused time, and play
 * styles, delays and curves.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/TweenColor.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/TweenScale.h"

using namespace tv;

namespace {
// 0.1 s frames make the factors easy to read.
class Tweens : public tv::test::UiFixture {
 protected:
  Tweens() {
    driver.SetFrameTime(0.1);
    sprite = Add<Sprite>("s");
    fade = sprite->GetGameObject().AddComponent<TweenAlpha>();
    // An enabled tween starts running without a play call, as the colour test shows. Disabling it
    // here leaves the start to each test.
    fade->SetEnabled(false);
    fade->From = 0;
    fade->To = 1;
    fade->Duration = 1;
  }
  Sprite* sprite;
  TweenAlpha* fade;
};
}  // namespace

TEST_F(Tweens, RunForwardAndStopAtTheEndWithOneCompletion) {
  int finished = 0;
  fade->OnFinished.Add([&] { ++finished; });
  fade->ResetToBeginning();
  fade->PlayForward();
  // The start value is applied before any frame has run, so the sprite doesn't show its old alpha
  // for a frame.
  EXPECT_FLOAT_EQ(sprite->Alpha(), 0);
  Frames(5);
  EXPECT_NEAR(fade->Factor(), 0.5f, 1e-4);
  EXPECT_NEAR(sprite->Alpha(), 0.5f, 1e-4);
  Frames(5);
  EXPECT_FLOAT_EQ(sprite->Alpha(), 1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(fade->IsRunning());
  Frames(3);
  EXPECT_EQ(finished, 1);
}

TEST_F(Tweens, ReverseContinuesFromTheCurrentFactor) {
  fade->PlayForward();
  Frames(6);
  fade->PlayReverse();
  Frames(2);
  // Six frames forward and two back give 0.6 - 0.2 = 0.4. Changing direction keeps the factor, and
  // going back to the start takes ResetToBeginning.
  EXPECT_NEAR(fade->Factor(), 0.4f, 1e-4);
  fade->PlayForward();
  Frames(1);
  EXPECT_NEAR(fade->Factor(), 0.5f, 1e-4);
}

TEST_F(Tweens, PlayingTowardTheEndAlreadyReachedCompletesNextUpdate) {
  struct Case {
    const char* Name;
    float Start;  // the end the tween stands at first
    bool Forward;
    float Duration;
  };
  const Case cases[] = {{"forward at 1", 1, true, 1},
                        {"reverse at 0", 0, false, 1},
                        {"zero length forward", 0, true, 0},
                        {"zero length reverse", 1, false, 0}};
  for (const Case& c : cases) {
    // Run it to the starting end first.
    fade->OnFinished.Clear();
    // A duration of 0 takes the tween to the chosen end in a single frame, whatever the previous
    // case left behind.
    fade->Duration = 0;
    fade->Play(c.Start == 1);
    Frames(1);
    ASSERT_FLOAT_EQ(fade->Factor(), c.Start) << c.Name;
    int finished = 0;
    // Captures this pass's local counter by reference, so the list has to be cleared before the
    // next pass runs the tween again.
    fade->OnFinished.Add([&] { ++finished; });
    fade->Duration = c.Duration;
    fade->Play(c.Forward);
    EXPECT_EQ(finished, 0) << c.Name << ": never inside the play call";
    Frames(1);
    EXPECT_EQ(finished, 1) << c.Name;
    EXPECT_FLOAT_EQ(sprite->Alpha(), c.Forward ? 1.0f : 0.0f) << c.Name;
    EXPECT_FALSE(fade->IsRunning()) << c.Name;
  }
}

TEST_F(Tweens, CallbacksMayChangeTheListWhileItRuns) {
  std::vector<std::string> calls;
  // The callbacks capture the ids by reference because Add returns an id only after the callback
  // has been built. They are read during dispatch, when both have been set.
  CallbackList<>::Id selfId = 0, laterId = 0;
  selfId = fade->OnFinished.Add([&] {
    calls.push_back("self-removing");
    fade->OnFinished.Remove(selfId);
    fade->OnFinished.Add([&] { calls.push_back("added during dispatch"); });
  });
  fade->OnFinished.Add([&] {
    calls.push_back("removes the next");
    fade->OnFinished.Remove(laterId);
  });
  laterId = fade->OnFinished.Add([&] { calls.push_back("removed before its turn"); });
  // The second argument makes this a one-time callback that leaves the list after its first call.
  fade->OnFinished.Add([&] { calls.push_back("once"); }, true);
  fade->Duration = 0;
  fade->PlayForward();
  Frames(1);
  // A callback removed before its turn is skipped, and one added during the dispatch waits for the
  // next completion.
  EXPECT_EQ(calls, (std::vector<std::string>{"self-removing", "removes the next", "once"}));
  EXPECT_EQ(fade->OnFinished.Count(), 2u) << "the remover and the one added during dispatch";
  calls.clear();
  fade->ResetToBeginning();
  fade->PlayForward();
  Frames(1);
  // The remover now asks to remove an id that is already gone, which must do nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"removes the next", "added during dispatch"}));
  fade->OnFinished.Clear();
  EXPECT_EQ(fade->OnFinished.Count(), 0u);
}

TEST_F(Tweens, CallbacksCanChainTweens) {
  auto* move = sprite->GetGameObject().AddComponent<TweenPosition>();
  move->SetEnabled(false);
  move->From = {0, 0, 0};
  move->To = {100, 0, 0};
  move->Duration = 0.5f;
  fade->Duration = 0.2f;
  fade->OnFinished.Add([&] {
    // During the callback, Current names the tween that has just finished, so a shared handler can
    // tell which one called it.
    EXPECT_EQ(Tweener::Current(), fade);
    move->ResetToBeginning();
    move->PlayForward();
  });
  fade->PlayForward();
  Frames(2);
  EXPECT_FALSE(fade->IsRunning());
  EXPECT_TRUE(move->IsRunning());
  // The second tween lasts 0.5 s, which is five frames from where the first one's callback started
  // it.
  Frames(5);
  EXPECT_FLOAT_EQ(sprite->GetTransform().LocalPosition().x, 100);
}

TEST_F(Tweens, RealTimeByDefaultGameTimeWhenAsked) {
  Time::SetTimeScale(0);
  auto* grow = sprite->GetGameObject().AddComponent<TweenScale>();
  grow->From = {1, 1, 1};
  grow->To = {2, 2, 2};
  // This tween follows the time scale: it stands still at 0, and at 2 a frame of 0.1 s moves it by
  // 0.2.
  grow->UseGameTime = true;
  fade->PlayForward();
  Frames(5);
  EXPECT_NEAR(fade->Factor(), 0.5f, 1e-4) << "menus animate while paused";
  EXPECT_FLOAT_EQ(grow->Factor(), 0) << "game-time tweens wait";
  Time::SetTimeScale(2);
  Frames(1);
  EXPECT_NEAR(grow->Factor(), 0.2f, 1e-4);
  // The time scale is shared state, so it is put back for the tests that follow.
  Time::SetTimeScale(1);
}

TEST_F(Tweens, InactiveObjectsDoNotRun) {
  fade->PlayForward();
  sprite->GetGameObject().SetActive(false);
  Frames(5);
  EXPECT_FLOAT_EQ(fade->Factor(), 0);
  sprite->GetGameObject().SetActive(true);
  Frames(5);
  // The time spent inactive is not made up: the factor is five frames' worth, not ten.
  EXPECT_NEAR(fade->Factor(), 0.5f, 1e-4);
}

TEST_F(Tweens, StylesDelaysAndCurves) {
  fade->TweenStyle = Tweener::Style::PingPong;
  fade->PlayForward();
  Frames(13);
  // Thirteen frames give 1.3. Ping-pong turns round at 1 and comes back to 2 - 1.3 = 0.7.
  EXPECT_NEAR(fade->Factor(), 0.7f, 1e-4);
  EXPECT_FALSE(fade->IsForward());
  fade->TweenStyle = Tweener::Style::Loop;
  fade->Stop();
  fade->ResetToBeginning();
  fade->PlayForward();
  Frames(13);
  // The loop starts again from 0 after 1, so 1.3 becomes 0.3.
  EXPECT_NEAR(fade->Factor(), 0.3f, 1e-4);
  EXPECT_TRUE(fade->IsRunning());

  fade->TweenStyle = Tweener::Style::Once;
  fade->Stop();
  fade->Delay = 0.3f;
  fade->ResetToBeginning();
  fade->PlayForward();
  Frames(3);
  EXPECT_FLOAT_EQ(fade->Factor(), 0) << "still waiting";
  Frames(2);
  // The first three frames use up the delay of 0.3 s, and the other two move the factor.
  EXPECT_NEAR(fade->Factor(), 0.2f, 1e-4);

  fade->Delay = 0;
  fade->Curve = {{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};  // up and back down
  fade->Sample(0.5f);
  // The curve maps the factor to a blend between From and To. It peaks at 0.5, so the alpha is 1
  // halfway and back at From at the end.
  EXPECT_NEAR(sprite->Alpha(), 1, 1e-4);
  fade->Sample(1);
  EXPECT_NEAR(sprite->Alpha(), 0, 1e-4);
  fade->Curve = {};
  fade->EaseMethod = Tweener::Method::EaseInOut;
  // With the curve emptied, the ease method shapes the value again, and a slow start keeps it
  // below the plain factor.
  fade->Sample(0.25f);
  EXPECT_LT(sprite->Alpha(), 0.25f);
}

TEST_F(Tweens, ColourAndRestartFromCurrentValue) {
  auto* tint = sprite->GetGameObject().AddComponent<TweenColor>();
  tint->From = Color::White();
  tint->To = Color(0, 0, 0, 0.5f);
  tint->Duration = 1;
  Frames(5);
  EXPECT_NEAR(sprite->GetColor().r, 0.5f, 1e-4);
  // The alpha is blended along with the colour: halfway between 1 and 0.5 is 0.75.
  EXPECT_NEAR(sprite->GetColor().a, 0.75f, 1e-4);
  tint->Stop();
  // Makes the current colour the new From. Without it, the reset below would put the sprite back
  // to white.
  tint->SetStartToCurrentValue();
  tint->ResetToBeginning();
  EXPECT_NEAR(sprite->GetColor().r, 0.5f, 1e-4);
}
