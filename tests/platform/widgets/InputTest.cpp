/*
 * Drives touches and mouse input through UI controls and checks the events, positions and values
 * that come out. In the fixture tests a gesture is sent with Press, MoveTo and Release in window
 * pixels, Frames then steps the engine, and what the callbacks recorded is compared with the
 * expected outcome. The window is 1280 by 720 and one UI unit is one pixel, so UI position (0, 0)
 * lies at window point (640, 360); window y grows downward while UI y and drag deltas grow upward.
 * The last test builds its own engine to cover the route from the input system to the UI.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CenterOnChild.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/SpriteAnimation.h"
#include "platform/widgets/Table.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiHierarchy.h"

using namespace tv;

namespace {
// Records what a button hears.
struct Recorder {
  // Entries have the form "name:event" and stand in the order they were heard, so one list can
  // show the order across several buttons.
  std::vector<std::string> Events;
  // Sum of the drag deltas of every attached button, with no record of which button sent them.
  Vector2 Dragged;
  // The callbacks keep a pointer to this recorder, so it must stay alive and in place while the
  // button can still fire. The name is copied into the callbacks and may be a temporary.
  void Attach(Button* b, const std::string& name) {
    b->OnClick.Add([this, name] { Events.push_back(name + ":click"); });
    b->OnPress.Add([this, name](bool p) { Events.push_back(name + (p ? ":press" : ":release")); });
    b->OnDragStart.Add([this, name] { Events.push_back(name + ":drag-start"); });
    b->OnDrag.Add([this](Vector2 d) { Dragged += d; });
    b->OnDragEnd.Add([this, name] { Events.push_back(name + ":drag-end"); });
  }
};

class Input : public tv::test::UiFixture {
 protected:
  // The button gets its touch area and its depth from the sprite on the same object. The sprite is
  // centred on pos, so the default size of 100 reaches 50 units to each side.
  Button* MakeButton(const std::string& name, Vector3 pos, int depth, float size = 100) {
    auto* s = Add<Sprite>(name, nullptr, pos);
    s->SetSpriteName("button");
    s->SetSize(size, size);
    s->SetDepth(depth);
    return s->GetGameObject().AddComponent<Button>();
  }
  Recorder rec;
};
}  // namespace

TEST_F(Input, TapClicksAndTheTopmostByDepthWins) {
  Button* low = MakeButton("low", {0, 0, 0}, 1);
  Button* high = MakeButton("high", {30, 0, 0}, 5, 60);
  rec.Attach(low, "low");
  rec.Attach(high, "high");
  // x = 670 lies inside both buttons, since low spans 590 to 690 and high spans 640 to 700. That
  // leaves depth, 5 against 1, to decide which one is hit.
  Vector2 overlap(640 + 30, 360);
  Press(0, overlap);
  Release(0, overlap);
  Frames();
  // The release is reported before the click, and low hears nothing because a touch goes to one
  // button and not to those beneath it.
  EXPECT_EQ(rec.Events, (std::vector<std::string>{"high:press", "high:release", "high:click"}));

  // A button that is not enabled lets the touch through to what lies below.
  rec.Events.clear();
  high->SetIsEnabled(false);
  Press(0, overlap);
  Release(0, overlap);
  Frames();
  EXPECT_EQ(rec.Events, (std::vector<std::string>{"low:press", "low:release", "low:click"}));

  // Inactive objects and disabled widgets get nothing.
  rec.Events.clear();
  low->GetGameObject().SetActive(false);
  Press(0, overlap);
  Release(0, overlap);
  low->GetGameObject().SetActive(true);
  low->GetGameObject().GetComponent<Sprite>()->SetEnabled(false);
  Press(0, {640, 360});
  Release(0, {640, 360});
  Frames();
  EXPECT_TRUE(rec.Events.empty());
}

TEST_F(Input, ButtonTintsFollowTheStateAndReturnToTheIdleColour) {
  Button* b = MakeButton("b", {0, 0, 0}, 1);
  auto* sprite = b->GetGameObject().GetComponent<Sprite>();
  const Color discount(1, 0.784f, 0.211f);
  sprite->SetColor(discount);  // set by the game while idle
  sprite->SetAlpha(0.5f);
  Press(0, {640, 360});
  Frames();
  // The pressed tint replaces red, green and blue but keeps the sprite's own alpha of 0.5, so a
  // faded button does not turn opaque when touched.
  EXPECT_EQ(sprite->GetColor(), Color(b->PressedColor.r, b->PressedColor.g, b->PressedColor.b, 0.5f));
  Release(0, {640, 360});
  Frames();
  // The colour to return to is the one the game set while the button was idle, not white or a
  // value fixed when the button was created.
  EXPECT_EQ(sprite->GetColor(), Color(discount.r, discount.g, discount.b, 0.5f));
  b->SetIsEnabled(false);
  // No frame is stepped between the call and the check, so SetIsEnabled has to apply the tint
  // itself.
  EXPECT_EQ(sprite->GetColor().r, b->DisabledColor.r);
  b->SetIsEnabled(true);
  EXPECT_EQ(sprite->GetColor().g, discount.g);
}

TEST_F(Input, ReleasingElsewhereOrDraggingIsNoClick) {
  Button* b = MakeButton("b", {0, 0, 0}, 1);
  rec.Attach(b, "b");
  Press(0, {640, 360});
  Release(0, {900, 100});  // outside, without moving first
  Frames();
  Press(0, {640, 360});
  // The two moves add up to (30, 20) in drag units: 670 - 640 across and 360 - 340 up. Once they
  // count as a drag, the release gives no click even though the finger is still over the button.
  MoveTo(0, {660, 350});
  MoveTo(0, {670, 340});
  Release(0, {670, 340});
  Frames();
  // The first gesture gives a press and a release without a click. In the second, drag-end comes
  // before release, an order that handlers can rely on when they tidy up after a drag.
  EXPECT_EQ(rec.Events,
            (std::vector<std::string>{"b:press", "b:release", "b:press", "b:drag-start", "b:drag-end", "b:release"}));
  // Drag deltas are window pixels with y up, and the first one includes the threshold travel.
  EXPECT_FLOAT_EQ(rec.Dragged.x, 30);
  EXPECT_FLOAT_EQ(rec.Dragged.y, 20);
}

TEST_F(Input, TwoTouchesDragTwoControlsAtOnce) {
  Button* stick = MakeButton("stick", {-400, 0, 0}, 1);
  Button* lever = MakeButton("lever", {400, 0, 0}, 1);
  Vector2 stickDrag, leverDrag;
  stick->OnDrag.Add([&](Vector2 d) { stickDrag += d; });
  lever->OnDrag.Add([&](Vector2 d) { leverDrag += d; });
  int stickEnds = 0, leverEnds = 0;
  stick->OnDragEnd.Add([&] { ++stickEnds; });
  lever->OnDragEnd.Add([&] { ++leverEnds; });
  // The touch points are the button centres: 640 - 400 = 240 for the stick and 640 + 400 = 1040
  // for the lever.
  Press(1, {240, 360});
  Press(2, {1040, 360});
  Frames();
  // A pressed object is captured under its touch id. Later moves of that id go to the captured
  // object, whatever lies under the finger by then.
  EXPECT_EQ(ui->CapturedObject(1), &stick->GetGameObject());
  EXPECT_EQ(ui->CapturedObject(2), &lever->GetGameObject());
  // Interleaved moves; the stick's finger wanders over the lever and keeps the stick.
  MoveTo(1, {260, 360});
  MoveTo(2, {1040, 300});
  MoveTo(1, {1040, 360});
  MoveTo(2, {1040, 250});
  Frames();
  // The stick gets its finger's full travel, 1040 - 240 = 800, including the part over the lever.
  // The lever gets 360 - 250 = 110 upward and nothing from the other finger.
  EXPECT_FLOAT_EQ(stickDrag.x, 800);
  EXPECT_FLOAT_EQ(stickDrag.y, 0);
  EXPECT_FLOAT_EQ(leverDrag.x, 0);
  EXPECT_FLOAT_EQ(leverDrag.y, 110);
  Release(2, {1040, 250});
  Frames();
  EXPECT_EQ(leverEnds, 1);
  // Both fingers are over the lever when touch 2 lifts, so this shows that the id, not the
  // position, decides which drag ends.
  EXPECT_EQ(stickEnds, 0);
  EXPECT_EQ(ui->CapturedObject(2), nullptr);
  EXPECT_EQ(ui->CapturedObject(1), &stick->GetGameObject());
  Release(1, {1040, 360});
  Frames();
  EXPECT_EQ(stickEnds, 1);
}

// A 3D object's handler, reached through the game's hit source.
struct LeverHandler : Component, PointerHandler {
  // Counts finger-down events; the release arrives through the same method with p false and adds
  // nothing.
  int Presses = 0;
  float Dragged = 0;
  void OnPointerPress(bool p, const PointerInfo&) override { Presses += p ? 1 : 0; }
  void OnPointerDrag(Vector2 d, const PointerInfo&) override { Dragged += d.y; }
};

TEST_F(Input, ThreeDimensionalHitsGetTheSameEvents) {
  GameObject* lever = GetScene().CreateObject("WaterLever3D");
  auto* h = lever->AddComponent<LeverHandler>();
  // Stands in for a ray cast: window points right of x = 1000 hit the lever, and a null result
  // means that nothing was hit.
  ui->HitSource3D = [&](Vector2 p) { return p.x > 1000 ? lever : nullptr; };
  MakeButton("ui", {400, 0, 0}, 1);  // UI comes first where both are under the finger
  Press(0, {1100, 100});
  MoveTo(0, {1100, 80});
  Release(0, {1100, 80});
  Press(1, {1040, 360});
  Release(1, {1040, 360});
  Frames();
  // The first touch at x = 1100 misses the UI button, which spans 990 to 1090, and drags the lever
  // up by 100 - 80 = 20. The second at 1040 is also in the lever's range, but the button takes it,
  // so the count stays at 1.
  EXPECT_EQ(h->Presses, 1);
  EXPECT_FLOAT_EQ(h->Dragged, 20);
}

TEST_F(Input, SliderValuesNotifyOnlyWhenAskedAndWhenChanged) {
  auto* bg = Add<Sprite>("slider");
  bg->SetSize(200, 20);
  auto* fill = Add<Sprite>("fill", &bg->GetGameObject());
  // A filled sprite shows the slider's value through its fill amount, while a plain one is resized
  // instead, as in the progress bar test.
  fill->SetType(Sprite::Type::Filled);
  auto* slider = bg->GetGameObject().AddComponent<Slider>();
  slider->Foreground = fill;
  std::vector<float> heard;
  slider->OnChange.Add([&](float v) { heard.push_back(v); });
  struct Step {
    bool Notify;
    float Value;
    bool Heard;
  };
  // The third step is not heard because the silent second step had already stored 0.25, so nothing
  // changed. Values are clamped to 0..1: the 2.0 is heard as 1, and the -1 becomes 0 without a
  // notification.
  const Step steps[] = {
      {true, 0.5f, true}, {false, 0.25f, false}, {true, 0.25f, false}, {true, 2.0f, true}, {false, -1, false}};
  for (const Step& s : steps) {
    size_t before = heard.size();
    if (s.Notify)
      slider->SetValue(s.Value);
    else
      slider->SetValueWithoutNotify(s.Value);
    EXPECT_EQ(heard.size() > before, s.Heard) << s.Value;
  }
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f}));
  // The last step was silent, yet the fill shows 0: leaving out the notification must not leave
  // out the redraw.
  EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
  // The player's touch notifies.
  Press(0, {640 - 50, 360});
  // The bar is 200 wide and spans 540 to 740. The press at 590 gives 50 / 200 = 0.25 and the move
  // to 690 gives 150 / 200 = 0.75. The release adds no third value.
  MoveTo(0, {640 + 50, 360});
  Release(0, {640 + 50, 360});
  Frames();
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f, 0.25f, 0.75f}));
  EXPECT_FLOAT_EQ(fill->FillAmount(), 0.75f);
}

TEST_F(Input, ProgressBarStretchesAPlainForeground) {
  auto* bg = Add<Sprite>("bar");
  bg->SetSize(300, 20);
  auto* fg = Add<Sprite>("fg", &bg->GetGameObject());
  fg->SetPivot(Widget::Pivot::Left);
  auto* bar = bg->GetGameObject().AddComponent<ProgressBar>();
  bar->Foreground = fg;
  bar->SetValue(0.2f);
  // The width is the value times the bar's width, 0.2 * 300 = 60. The left edge stays on the bar's
  // left edge, at -150 from its centre.
  EXPECT_FLOAT_EQ(fg->Width(), 60);
  EXPECT_FLOAT_EQ(fg->RectIn(&bg->GetTransform()).Left, -150);
}

namespace {
// A horizontal list of pages in a 400-unit clipping view, centring on a page.
class Paging : public Input {
 protected:
  // Pages 0 to 4 sit edge to edge at x = 0, 400, ... 1600, so page i is centred when the content
  // stands at x = -400 * i. The tests below take their expected positions from this.
  Paging() {
    auto* panel = Add<Panel>("view");
    panel->Clipping = true;
    panel->SetSize(400, 200);
    view = panel->GetGameObject().AddComponent<ScrollView>();
    content = Object("content", &panel->GetGameObject());
    view->Content = content;
    for (int i = 0; i < 5; ++i) {
      auto* page = Add<Sprite>("page" + std::to_string(i), content, {i * 400.0f, 0, 0});
      page->SetSize(400, 200);
      pages.push_back(page);
    }
    centre = content->AddComponent<CenterOnChild>();
  }
  // The content moves under a fixed view, so scrolling towards later pages makes this value more
  // negative.
  float ContentX() { return content->GetTransform().LocalPosition().x; }
  ScrollView* view;
  GameObject* content;
  std::vector<Sprite*> pages;
  CenterOnChild* centre;
};
}  // namespace

TEST_F(Paging, CentringWithMaxStrengthJumpsAndReportsOnTheNextUpdate) {
  int finished = 0;
  float saved = centre->SpringStrength;
  // The huge strength is in place just for the call and is put back at once, so CenterOn must make
  // the jump before it returns instead of leaving it to a later update.
  centre->SpringStrength = Mathf::MaxValue;
  centre->CenterOn(&pages[3]->GetTransform());
  centre->SpringStrength = saved;
  EXPECT_FLOAT_EQ(ContentX(), -1200) << "at once";
  centre->OnFinished.Add([&] { ++finished; });  // added after the call, still told
  // The position is already final here, but the callback waits for the next update, so code that
  // subscribes after the call still hears it.
  EXPECT_EQ(finished, 0);
  Frames();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(centre->CenteredObject(), &pages[3]->GetGameObject());
  // Resting on the page in later frames must not report it again.
  Frames(3);
  EXPECT_EQ(finished, 1);
}

TEST_F(Paging, SpringsGlideAndDragsRecentreOnTheNearestPage) {
  int finished = 0;
  centre->OnFinished.Add([&] { ++finished; });
  centre->CenterOn(&pages[1]->GetTransform());
  Frames();
  // After one frame the content is between the start and the target, which shows a glide and not a
  // jump.
  EXPECT_LT(ContentX(), 0);
  EXPECT_GT(ContentX(), -400);
  // The limit of 300 ends the wait if the spring never reports, and the position check after it
  // then shows where the content stopped.
  driver.StepUntil([&] { return finished > 0; }, 300);
  EXPECT_FLOAT_EQ(ContentX(), -400);

  int dragStarts = 0;
  view->OnDragStarted.Add([&] { ++dragStarts; });
  // Drag left by 260 pixels on a page (the drag reaches the scroll view above it).
  Press(0, {640, 360});
  MoveTo(0, {500, 360});
  MoveTo(0, {380, 360});
  Frames();
  // Two moves belong to one drag, so the start is reported once.
  EXPECT_EQ(dragStarts, 1);
  // The content follows the finger one to one: -400 - 260 = -660.
  EXPECT_FLOAT_EQ(ContentX(), -660);
  Release(0, {380, 360});
  driver.StepUntil([&] { return finished > 1; }, 300);
  // From -660, page 1 at -400 is 260 away and page 2 at -800 is 140 away, so letting go centres
  // page 2.
  EXPECT_FLOAT_EQ(ContentX(), -800) << "nearest page is page 2";
  EXPECT_EQ(centre->CenteredObject(), &pages[2]->GetGameObject());
}

TEST_F(Paging, LinkedScrollBarFollowsAndSetsThePosition) {
  // With centring off, the content's position comes from the scroll view and the bar alone.
  centre->SetEnabled(false);
  auto* barBg = Add<Sprite>("bar", nullptr, {0, -150, 0});
  barBg->SetSize(400, 10);
  auto* thumb = Add<Sprite>("thumb", &barBg->GetGameObject());
  auto* bar = barBg->GetGameObject().AddComponent<ScrollBar>();
  bar->Foreground = thumb;
  view->SetHorizontalScrollBar(bar);
  view->SetDragAmount(0.5f, 0);
  // The content is 5 * 400 = 2000 wide in a 400 view, which leaves 1600 to scroll, and half of
  // that is 800. The bar size is the visible share, 400 / 2000 = 0.2, and gives a thumb of 0.2 *
  // 400 = 80.
  EXPECT_FLOAT_EQ(ContentX(), -800);
  EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
  EXPECT_FLOAT_EQ(bar->BarSize(), 0.2f);
  EXPECT_FLOAT_EQ(thumb->Width(), 80);
  bar->SetValue(1);  // e.g. an auto-scroll hint driving the bar
  // The link works both ways and without a frame between: a bar value of 1 moves the content by
  // the full 1600.
  EXPECT_FLOAT_EQ(ContentX(), -1600);
  EXPECT_FLOAT_EQ(view->DragAmount().x, 1);
}

TEST_F(Input, TablesRepositionOnRequestAndOnEnable) {
  GameObject* grid = Object("grid");
  auto* table = grid->AddComponent<Table>();
  table->Columns = 2;
  table->Padding = {5, 10};
  std::vector<Sprite*> cells;
  for (int i = 0; i < 3; ++i) {
    // The cells start far outside the grid, so one that Reposition missed would fail the checks.
    // The second cell is wider to tell column widths apart.
    auto* s = Add<Sprite>("cell" + std::to_string(i), grid, {999, 999, 0});
    s->SetSize(i == 1 ? 60.0f : 40.0f, 20);
    cells.push_back(s);
  }
  table->Reposition();
  auto rect = [&](int i) { return cells[static_cast<size_t>(i)]->RectIn(&grid->GetTransform()); };
  EXPECT_FLOAT_EQ(rect(0).Left, 5);
  EXPECT_FLOAT_EQ(rect(0).Top, -10);
  // Padding applies on both sides of a cell, so the gap between neighbours is twice the padding: 5
  // + 40 + 5 + 5 = 55 across, and 10 + 20 + 10 + 10 = 50 down to the second row.
  EXPECT_FLOAT_EQ(rect(1).Left, 5 + 40 + 10);
  EXPECT_FLOAT_EQ(rect(2).Left, 5);
  EXPECT_FLOAT_EQ(rect(2).Top, -10 - 20 - 20);
  // Hidden children leave no gap; becoming active repositions in the next layout.
  cells[0]->GetGameObject().SetActive(false);
  grid->SetActive(false);
  grid->SetActive(true);
  Frames();
  // The two visible cells now share the first row. The first column is as wide as cell 1, so cell
  // 2 starts at 5 + 60 + 5 + 5 = 75.
  EXPECT_FLOAT_EQ(rect(1).Left, 5);
  EXPECT_FLOAT_EQ(rect(2).Left, 5 + 60 + 10);
}

TEST_F(Input, SpriteAnimationPlaysFramesInNameOrder) {
  auto atlas = std::make_shared<Atlas>(std::make_shared<Image>(64, 16));
  // The names are added out of order, with one that lacks the prefix, so both the sorting and the
  // filtering are tested. The rectangles are the same because the names are what counts here.
  for (const char* n : {"tiltframe2", "tiltframe0", "other", "tiltframe1", "tiltframe3"}) atlas->Add({n, 0, 0, 16, 16});
  auto* s = Add<Sprite>("anim");
  s->SetAtlas(atlas);
  // At 10 frames per second a step of 0.1 s advances the animation by exactly one sprite.
  driver.SetFrameTime(0.1);
  auto* anim = s->GetGameObject().AddComponent<SpriteAnimation>();
  anim->FramesPerSecond = 10;
  anim->Loop = false;
  anim->SetNamePrefix("tiltframe");
  EXPECT_EQ(anim->Frames(), (std::vector<std::string>{"tiltframe0", "tiltframe1", "tiltframe2", "tiltframe3"}));
  anim->ResetToBeginning();
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    // The name is read before the step, so the first entry is the sprite that ResetToBeginning
    // chose. The fifth repeats the last one because looping is off.
    seen.push_back(s->SpriteName());
    Frames();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"tiltframe0", "tiltframe1", "tiltframe2", "tiltframe3", "tiltframe3"}));
  EXPECT_FALSE(anim->IsPlaying());
  anim->Loop = true;
  anim->Play();
  Frames(6);  // from the last frame: 0, 1, 2, 3, 0, 1
  EXPECT_EQ(s->SpriteName(), "tiltframe1");
  EXPECT_TRUE(anim->IsPlaying());
}

TEST_F(Input, AddChildResetsThePoseAndTakesTheLayer) {
  GameObject* list = Object("list");
  list->SetLayer(5);
  // The builder sets a position and scale that AddChild has to overwrite, and adds a nested object
  // to show that the layer reaches deeper than the direct child.
  TemplateBuilder icon = [](Scene& s, Transform* parent) {
    GameObject* o = s.CreateObject("icon", parent);
    o->GetTransform().SetLocalPosition({7, 8, 9});
    o->GetTransform().SetLocalScale({3, 3, 3});
    s.CreateObject("badge", &o->GetTransform());
    o->AddComponent<Sprite>();
    return o;
  };
  GameObject* child = AddChild(*list, icon);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetTransform().Parent(), &list->GetTransform());
  EXPECT_EQ(child->GetTransform().LocalPosition(), Vector3());
  EXPECT_EQ(child->GetTransform().LocalScale(), Vector3::One());
  EXPECT_EQ(child->GetTransform().GetChild(0)->GetGameObject().Layer(), 5);
  Log::Capture cap;
  // A builder may return null. AddChild then returns null too and logs an error, which the capture
  // must already be listening for.
  EXPECT_EQ(AddChild(*list, [](Scene&, Transform*) { return static_cast<GameObject*>(nullptr); }), nullptr);
  EXPECT_TRUE(cap.Contains(LogType::Error, "built nothing"));
}

TEST_F(Input, FlickedListsCoastAndSpringBackInside) {
  auto* panel = Add<Panel>("list");
  panel->Clipping = true;
  panel->SetSize(200, 300);
  auto* view = panel->GetGameObject().AddComponent<ScrollView>();
  view->Motion = ScrollView::Movement::Vertical;
  GameObject* content = Object("content", &panel->GetGameObject());
  // The first row's top edge is at 100 + 50 = 150, level with the top of the 300-high view. The
  // ten rows reach down to -850, so there is plenty to scroll.
  for (int i = 0; i < 10; ++i) Add<Sprite>("row", content, {0, 100.0f - i * 100.0f, 0})->SetSize(200, 100);
  auto y = [&] { return content->GetTransform().LocalPosition().y; };
  // Flick upward: 30 pixels a frame, then let go.
  Press(0, {640, 500});
  for (int i = 1; i <= 5; ++i) {
    // A frame is stepped after each move so that the view sees a steady speed over time, which the
    // coasting after the release depends on.
    MoveTo(0, {640, 500.0f - 30 * i});
    Frames();
  }
  float atRelease = y();
  EXPECT_FLOAT_EQ(atRelease, 150);
  Release(0, {640, 350});
  Frames(10);
  EXPECT_GT(y(), atRelease + 50) << "keeps moving after the release";
  EXPECT_FLOAT_EQ(view->ContentBounds().Left, -100) << "never sideways";
  driver.StepUntil([&] { return !view->IsMoving(); }, 600);
  EXPECT_NEAR(view->ConstrainOffset().y, 0, 0.01f) << "comes to rest inside";
  // Pull it well past the top, hold still, let go: no fling, it springs back so the first row
  // is at the top again.
  view->SetDragAmount(0, 0);
  // Moving the finger down from 300 to 500 drags the content below the view's top edge, out of its
  // allowed range.
  Press(1, {640, 300});
  for (int i = 1; i <= 4; ++i) {
    MoveTo(1, {640, 300.0f + 50 * i});
    Frames();
  }
  Frames(10);
  Release(1, {640, 500});
  Frames();
  EXPECT_TRUE(view->IsSpringing());
  driver.StepUntil([&] { return !view->IsMoving(); }, 600);
  EXPECT_NEAR(view->ContentBounds().Top, view->ViewRect().Top, 0.05f);
}

TEST(InputModule, PointersFromTheInputSystemReachTheUi) {
  // The screen size is shared state outside the engine. It is set first so that (640, 360) is the
  // centre, and reset at the end so that other tests don't inherit it.
  Screen::SetSize(1280, 720);
  Engine engine;
  auto& input = engine.AddSystem(std::make_unique<InputSystem>());
  auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
  // Makes the UI take its pointers from the input system; the test injects into that system and
  // never calls the UI directly.
  ui.UseInputSystem = true;
  GameObject* root = engine.GetScene().CreateObject("UI Root");
  root->AddComponent<UiRoot>();
  auto* s = engine.GetScene().CreateObject("b", &root->GetTransform())->AddComponent<Sprite>();
  auto* b = s->GetGameObject().AddComponent<Button>();
  int clicks = 0;
  b->OnClick.Add([&] { ++clicks; });
  HeadlessDriver driver(engine);
  // A quick tap inside one frame still counts.
  input.InjectPointer(1, Touch::TouchPhase::Began, {640, 360});
  input.InjectPointer(1, Touch::TouchPhase::Ended, {640, 360});
  driver.Step();
  EXPECT_EQ(clicks, 1);
  // The mouse hovers without a button and tints the button.
  input.InjectMouseMove({650, 350});
  driver.Step();
  EXPECT_TRUE(b->IsHovered());
  input.InjectMouseMove({10, 10});
  driver.Step();
  EXPECT_FALSE(b->IsHovered());
  Screen::Reset();
}
