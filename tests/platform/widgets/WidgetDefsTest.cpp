/*
 * Checks that the definition structs given to the Add functions end up as the right widget state.
 * The tests build widgets under the fixture's root from designated initialisers, then read them
 * back through getters or as rectangles in the parent's space. No frame is stepped here, so
 * anchored widgets are laid out by calling UpdateAnchors directly.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetDefs.h"

using namespace tv;

namespace {
using WidgetDefs = tv::test::UiFixture;

// Counts OnActivate calls. Added to an object that is already inactive, it stays at 0 until that
// object is activated.
struct CountActivations : Component {
  int Activations = 0;
  void OnActivate() override { ++Activations; }
};
}  // namespace

TEST_F(WidgetDefs, AnchorSidesLeftOutStayFreeAndTheTargetDefaultsToTheParent) {
  Sprite* box =
      AddSprite(GetScene(), &rootObject->GetTransform(), {.name = "box", .pos = {100, 50}, .size = {400, 200}});
  // Left and top only: 10 inside the left edge, 20 below the top; the size stays 50x30.
  Sprite* tag = AddSprite(GetScene(), &box->GetTransform(),
                          {.name = "tag",
                           .size = {50, 30},
                           .pivot = Widget::Pivot::TopLeft,
                           .anchor = {.left = {.rel = 0, .abs = 10}, .top = {.rel = 1, .abs = -20}}});
  tag->UpdateAnchors();
  // The box is centred on its node, so in its own space it spans -200 to 200 by -100 to 100. Left
  // is -200 + 10 = -190 and top is 100 - 20 = 80.
  UiRect r = tag->RectIn(&box->GetTransform());
  EXPECT_FLOAT_EQ(r.Left, -190);
  EXPECT_FLOAT_EQ(r.Top, 80);
  EXPECT_FLOAT_EQ(r.Width(), 50);
  EXPECT_FLOAT_EQ(r.Height(), 30);
  // The definition named no target, so the side that was given points at the parent, while the
  // right side, left out, counts as not set.
  EXPECT_EQ(tag->LeftAnchor.Target.Get(), &box->GetGameObject());
  EXPECT_FALSE(tag->RightAnchor.IsSet());
  // A new definition replaces all four: the left side is free again.
  tag->SetAnchor(AnchorDef::Fill(nullptr, {.left = 5, .bottom = 5, .right = 5, .top = 5}));
  tag->UpdateAnchors();
  // The Fill insets count inward from each edge: 400 - 5 - 5 = 390 wide and 200 - 5 - 5 = 190
  // high. The old 50x30 size no longer matters, since both sides of each axis are now fixed.
  r = tag->RectIn(&box->GetTransform());
  EXPECT_FLOAT_EQ(r.Width(), 390);
  EXPECT_FLOAT_EQ(r.Height(), 190);
}

TEST_F(WidgetDefs, SharedFieldsMeanTheSameOnEveryWidget) {
  Transform* parent = &rootObject->GetTransform();
  Label* label = AddLabel(GetScene(), parent,
                          {.name = "caption",
                           .text = "a b c d",
                           .size = 30,
                           .pos = {-600, 250},
                           .depth = 7,
                           .pivot = Widget::Pivot::TopLeft,
                           .color = Color(1, 0.5f, 0, 0.8f),
                           .alpha = 0.5f,
                           .width = 40,
                           .overflow = Label::Overflow::ResizeHeight,
                           .alignment = Label::Alignment::Right,
                           .outline = 1.5f});
  EXPECT_EQ(label->GetGameObject().Name(), "caption");
  EXPECT_EQ(label->GetTransform().LocalPosition(), Vector3(-600, 250, 0)) << "the pivot sits at pos";
  EXPECT_EQ(label->GetPivot(), Widget::Pivot::TopLeft);
  EXPECT_EQ(label->Depth(), 7);
  // 0.8 from the colour times 0.5 from the definition gives 0.4.
  EXPECT_FLOAT_EQ(label->Alpha(), 0.4f) << "alpha multiplies the colour's own";
  // ResizeHeight leaves the width as it was given, even though the text is too long for 40 units
  // at this size.
  EXPECT_FLOAT_EQ(label->Width(), 40);
  EXPECT_EQ(label->GetAlignment(), Label::Alignment::Right);
  EXPECT_FLOAT_EQ(label->OutlineWidth(), 1.5f);
  EXPECT_EQ(label->FontSize(), 30);

  Widget* measure = AddWidget(GetScene(), parent, {.name = "measure", .angle = 90, .enabled = false});
  EXPECT_FALSE(measure->Enabled());
  // The angle is in degrees and turns the node about z.
  EXPECT_NEAR(measure->GetTransform().LocalEulerAngles().z, 90, 1e-3);

  Panel* clip = AddPanel(GetScene(), parent, {.name = "clip", .size = {300, 200}, .depth = 3, .clipping = true});
  EXPECT_TRUE(clip->Clipping);
  EXPECT_EQ(clip->Depth(), 3);
}

TEST_F(WidgetDefs, HiddenDefinitionsActivateNothingUntilShown) {
  Sprite* popup = AddSprite(GetScene(), &rootObject->GetTransform(), {.name = "popup", .active = false});
  auto* probe = popup->GetGameObject().AddComponent<CountActivations>();
  EXPECT_FALSE(popup->GetGameObject().ActiveSelf());
  EXPECT_EQ(probe->Activations, 0);
  popup->GetGameObject().SetActive(true);
  EXPECT_EQ(probe->Activations, 1);
}

TEST_F(WidgetDefs, SpritesWithBordersSliceUnlessTheTypeIsGiven) {
  // An empty Given leaves the choice to the sprite: one with borders comes out Sliced, one without
  // comes out Simple. A given type wins over the borders, as with the second "panel", and an
  // unknown name falls back to Simple.
  struct Case {
    const char* Sprite;
    std::optional<Sprite::Type> Given;
    Sprite::Type Expected;
  };
  const Case cases[] = {
      {"panel", std::nullopt, Sprite::Type::Sliced},          {"button", std::nullopt, Sprite::Type::Sliced},
      {"circle", std::nullopt, Sprite::Type::Simple},         {"panel", Sprite::Type::Filled, Sprite::Type::Filled},
      {"no such sprite", std::nullopt, Sprite::Type::Simple},
  };
  for (const Case& c : cases) {
    Sprite* s =
        AddSprite(GetScene(), &rootObject->GetTransform(), {.name = c.Sprite, .sprite = c.Sprite, .type = c.Given});
    EXPECT_EQ(s->GetType(), c.Expected) << c.Sprite;
  }
}

TEST_F(WidgetDefs, BarsFillFromTheirStartEdgeAndScrollViewsClipTheirContent) {
  Transform* parent = &rootObject->GetTransform();
  ProgressBar* bar =
      AddProgressBar(GetScene(), parent, {.name = "load", .size = {200, 20}, .depth = 4, .value = 0.25f});
  Widget* fill = bar->Foreground.Get();
  ASSERT_NE(fill, nullptr);
  // The fill sits one above the bar's depth of 4, so it draws after the bar's own background.
  EXPECT_EQ(fill->Depth(), 5);
  UiRect r = fill->RectIn(parent);
  // A bar 200 wide and centred on its node starts at -100. A value of 0.25 covers 50 of it,
  // measured from that edge.
  EXPECT_FLOAT_EQ(r.Left, -100);
  EXPECT_FLOAT_EQ(r.Width(), 50);
  // Being draggable decides the class: this bar is no Slider, while the one below, with draggable
  // set, is.
  EXPECT_EQ(dynamic_cast<Slider*>(bar), nullptr);
  ProgressBar* volume = AddProgressBar(
      GetScene(), parent,
      {.name = "volume", .direction = ProgressBar::FillDirection::BottomToTop, .steps = 5, .draggable = true});
  EXPECT_NE(dynamic_cast<Slider*>(volume), nullptr);
  // The five steps include both ends, so the stops are 0, 0.25, 0.5, 0.75 and 1, and 0.3 lands on
  // 0.25.
  volume->SetValue(0.3f);
  EXPECT_FLOAT_EQ(volume->Value(), 0.25f) << "snaps to one of five steps";

  ScrollViewParts list = AddScrollView(GetScene(), parent,
                                       {.name = "pages", .size = {400, 200}, .motion = ScrollView::Movement::Vertical});
  // The view is the clipping panel and the content is its child, so scrolling can move the content
  // while the clip area stays in place.
  EXPECT_TRUE(list.View->Clipping);
  EXPECT_EQ(list.Scroll->GetContent(), list.Content);
  EXPECT_EQ(list.Content->GetTransform().Parent(), &list.View->GetTransform());
  EXPECT_EQ(list.Scroll->Motion, ScrollView::Movement::Vertical);
}
