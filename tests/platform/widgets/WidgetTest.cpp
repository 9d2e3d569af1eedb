/*
 * Exercises widget layout and drawing: the Anchors tests read rectangles, the Widgets tests mostly
 * read geometry and draw lists. Layout runs either on a direct UpdateAnchors call or late in a
 * stepped frame, and the tests use both to tell automatic updates from forced ones. Rectangles are
 * mostly read in the root's space, with the origin at the window's centre and y upward. Draw lists
 * are in window pixels, with the origin at the top left and y downward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/tasks/Task.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextureWidget.h"

using namespace tv;
using tv::test::UiFixture;

namespace {
// Takes the sides in the order left, bottom, right, top. The tolerance of 0.001 absorbs float
// rounding from relative anchors and space conversions, and what names the case in a failure.
void ExpectRect(const UiRect& r, float l, float b, float rt, float t, const std::string& what) {
  EXPECT_NEAR(r.Left, l, 1e-3) << what;
  EXPECT_NEAR(r.Bottom, b, 1e-3) << what;
  EXPECT_NEAR(r.Right, rt, 1e-3) << what;
  EXPECT_NEAR(r.Top, t, 1e-3) << what;
}
}  // namespace

using Anchors = UiFixture;

TEST_F(Anchors, SidesFollowTheirTargetWithAnyRelativeValue) {
  // A 400x200 container centred at (100, 50): left -100, right 300, bottom -50, top 150.
  auto* box = Add<Sprite>("box", nullptr, {100, 50, 0});
  box->SetSize(400, 200);
  struct Case {
    const char* Name;
    // Each side is a relative position along the target plus an offset in units: edge = target's
    // low edge + rel * extent + abs. Relative values are not clamped to 0 to 1.
    float LRel;
    int LAbs;
    float RRel;
    int RAbs;
    float BRel;
    int BAbs;
    float TRel;
    int TAbs;
    UiRect Expected;
  };
  // With inset offsets, left is -100 + 0 * 400 + 10 = -90 and right is -100 + 1 * 400 - 20 = 280.
  // Relative 3 to 4 gives -100 + 3 * 400 = 1100 and -100 + 4 * 400 = 1500, one box width, three
  // widths along.
  const Case cases[] = {
      {"fill", 0, 0, 1, 0, 0, 0, 1, 0, {-100, -50, 300, 150}},
      {"inset offsets", 0, 10, 1, -20, 0, 5, 1, -15, {-90, -45, 280, 135}},
      {"beyond the right edge", 1.85f, 0, 1.85f, 40, 0, 0, 1, 0, {640, -50, 680, 150}},
      {"thirds and more", 0, 0, 1.333f, 0, 0.5f, 0, 1, 0, {-100, 50, 433.2f, 150}},
      {"negative relative", -0.5f, 0, 0, 0, -1, 0, 0, 0, {-300, -250, -100, -50}},
      {"page P to P+1", 3, 0, 4, 0, 0, 0, 1, 0, {1100, -50, 1500, 150}},
  };
  for (const Case& c : cases) {
    // The widget is a child of the root and not of the box, so the target's sides have to be
    // converted from one space to the other.
    auto* w = Add<Sprite>(c.Name);
    w->LeftAnchor.Set(&box->GetGameObject(), c.LRel, c.LAbs);
    w->RightAnchor.Set(&box->GetGameObject(), c.RRel, c.RAbs);
    w->BottomAnchor.Set(&box->GetGameObject(), c.BRel, c.BAbs);
    w->TopAnchor.Set(&box->GetGameObject(), c.TRel, c.TAbs);
    w->UpdateAnchors();
    ExpectRect(w->RectIn(&rootObject->GetTransform()), c.Expected.Left, c.Expected.Bottom, c.Expected.Right,
               c.Expected.Top, c.Name);
  }
}

TEST_F(Anchors, OneSideKeepsTheSizeAndOffsetsCanBeChanged) {
  auto* box = Add<Sprite>("box");
  box->SetSize(400, 200);
  auto* w = Add<Sprite>("w");
  w->SetSize(50, 30);
  w->SetPivot(Widget::Pivot::BottomLeft);
  w->LeftAnchor.Set(&box->GetGameObject(), 1, -5);
  w->TopAnchor.Set(&box->GetGameObject(), 1, -10);
  w->UpdateAnchors();
  // One anchored side on an axis moves the widget without stretching it. Left is 200 - 5 = 195 and
  // the width of 50 puts right at 245; top is 100 - 10 = 90 and the height of 30 puts bottom at
  // 60.
  ExpectRect(w->RectIn(&rootObject->GetTransform()), 195, 60, 245, 90, "left and top");
  // Offsets can be written in place, keeping the target and the relative part: left becomes 200 -
  // 15 = 185 and top becomes 100.
  w->LeftAnchor.Absolute = -15;
  w->TopAnchor.Absolute = 0;
  w->UpdateAnchors();
  ExpectRect(w->RectIn(&rootObject->GetTransform()), 185, 70, 235, 100, "new offsets");
}

TEST_F(Anchors, TargetsCanBeTheRootOrAPlainNode) {
  auto* full = Add<Sprite>("full");
  // Fill takes insets that are positive inward on each side, so right ends at 640 - 10 = 630 and
  // top at 360 - 20 = 340. The same right side set directly on an anchor would need an offset of
  // -10.
  full->SetAnchor(AnchorDef::Fill(rootObject, {.left = 10, .bottom = 20, .right = 10, .top = 20}));
  full->UpdateAnchors();
  ExpectRect(full->RectIn(&rootObject->GetTransform()), -630, -340, 630, 340, "root");
  GameObject* marker = Object("marker", nullptr, {200, -100, 0});
  auto* tag = Add<Sprite>("tag");
  tag->SetSize(20, 20);
  tag->LeftAnchor.Set(marker, 0.7f, 5);  // a node has no extent: relative has no effect
  tag->UpdateAnchors();
  // Left is 200 + 5 = 205; the 0.7 adds nothing. No vertical side is anchored, so the widget stays
  // centred on y = 0 and ignores the marker's -100.
  ExpectRect(tag->RectIn(&rootObject->GetTransform()), 205, -10, 225, 10, "node");
}

TEST_F(Anchors, ChainsResolveInOnePassAndWindowChangesRelayout) {
  auto* a = Add<Sprite>("a");
  a->SetAnchor(AnchorDef::Fill(rootObject));
  auto* b = Add<Sprite>("b", &a->GetGameObject());
  b->SetAnchor({.target = &a->GetGameObject(),
                .left = {.rel = 0.5f},
                .bottom = {.rel = 0},
                .right = {.rel = 1},
                .top = {.rel = 0.5f}});  // right-bottom quarter of a
  // b depends on a, which depends on the root. This single frame has to resolve a first, or b
  // would be placed against the size a had before its own layout.
  Frames();
  ExpectRect(b->RectIn(&rootObject->GetTransform()), 0, -360, 640, 0, "1280x720");
  Screen::SetSize(1440, 720);  // wider window, same height: the virtual width grows
  Frames();
  // a now spans -720 to 720. Its middle is still 0, so b keeps its left edge and only its right
  // edge moves.
  ExpectRect(b->RectIn(&rootObject->GetTransform()), 0, -360, 720, 0, "1440x720");
}

// Measures the rectangle in the late-frame hook and at the end of the frame.
struct Measurer : Component {
  Ref<Widget> Target;
  float Late = 0, End = 0;
  // Runs before anchors are evaluated in the same frame, so it reads the width the previous layout
  // left.
  void OnLateFrame() override { Late = Target->Width(); }
  Task Measure() {
    // Resumes after this frame's layout, so the width read next is the new one.
    co_await EndOfFrame{};
    End = Target->Width();
  }
};

TEST_F(Anchors, LayoutIsResolvedLateInTheFrame) {
  auto* w = Add<Sprite>("w");
  w->SetAnchor(AnchorDef::Fill(rootObject, {.left = 100, .right = 100}));
  // Settles the width at 1280 - 100 - 100 = 1080 first. The later offset of 200 gives 1280 - 200 -
  // 100 = 980, so an old and a new width can be told apart.
  Frames();
  EXPECT_FLOAT_EQ(w->Width(), 1080);
  w->LeftAnchor.Absolute = 200;
  auto* m = Object("m")->AddComponent<Measurer>();
  m->Target = w;
  // Has to start before the frame is stepped, or End would still be 0 when it is checked.
  m->StartTask(m->Measure());
  Frames();
  EXPECT_FLOAT_EQ(m->Late, 1080) << "before layout";
  EXPECT_FLOAT_EQ(m->End, 980) << "after layout";
}

TEST_F(Anchors, OnEnableWidgetsOnlyMoveWhenAsked) {
  auto* box = Add<Sprite>("box");
  box->SetSize(100, 100);
  auto* w = Add<Sprite>("w");
  // In this mode the first frame still places the widget, but a target resized afterwards is not
  // followed until UpdateAnchors is called.
  w->UpdateMode = Widget::AnchorUpdate::OnEnable;
  w->SetAnchor(AnchorDef::Fill(&box->GetGameObject()));
  Frames();
  EXPECT_FLOAT_EQ(w->Width(), 100);
  box->SetWidth(300);
  Frames();
  EXPECT_FLOAT_EQ(w->Width(), 100) << "not re-evaluated on its own";
  w->UpdateAnchors();
  EXPECT_FLOAT_EQ(w->Width(), 300);
  w->ResetAnchors();
  EXPECT_FALSE(w->IsAnchored());
}

// Anchors are evaluated again only when something they read changed: after every kind of
// change the laid-out rectangle must be what a fresh evaluation gives.
TEST_F(Anchors, EveryChangeAnAnchorReadsIsFollowed) {
  // The sides of w read three kinds of source: a widget whose parent can move too, the root, and a
  // bare node without a size. w itself hangs under a separate node, so its own parent can change
  // without touching a target.
  GameObject* holder = Object("holder", nullptr, {-200, 0, 0});
  auto* box = Add<Sprite>("box", holder, {50, 40, 0});
  box->SetSize(300, 100);
  auto* other = Add<Sprite>("other", nullptr, {-300, -200, 0});
  other->SetSize(80, 80);
  GameObject* marker = Object("marker", nullptr, {0, 250, 0});
  GameObject* frame = Object("frame", nullptr, {20, 10, 0});
  auto* w = Add<Sprite>("w", frame);
  w->LeftAnchor.Set(&box->GetGameObject(), 0, 5);
  w->RightAnchor.Set(rootObject, 1, -40);
  w->BottomAnchor.Set(&box->GetGameObject(), 1, 30);
  w->TopAnchor.Set(marker, 0, 0);
  struct Case {
    const char* Name;
    std::function<void()> Change;
    bool Moves;  // on screen; otherwise it stays where it is
  };
  // The cases run in order on the same widgets and build on each other, so each starts from the
  // state the last one left. The marker is destroyed last because an earlier case still moves it.
  const Case cases[] = {
      {"the target moves",
       [&] {
         box->GetTransform().SetLocalPosition({80, 40, 0});
       },
       true},
      {"the target's parent moves",
       [&] {
         holder->GetTransform().SetLocalPosition({-150, 20, 0});
       },
       true},
      {"the target is resized", [&] { box->SetSize(200, 60); }, true},
      {"the target's pivot moves", [&] { box->SetRawPivot(Widget::Pivot::BottomLeft); }, true},
      {"its own parent moves",
       [&] {
         // The targets fix where the sides are, so layout only recomputes the local position of w
         // and its place on screen stays the same.
         frame->GetTransform().SetLocalPosition({-30, 10, 0});
       },
       false},
      // Offsets are in the parent's units.
      {"its own parent is scaled",
       [&] {
         // At an x scale of 2 the left offset of 5 counts as 10 root units and the right offset of
         // -40 as -80, so both sides shift inward.
         frame->GetTransform().SetLocalScale({2, 1, 1});
       },
       true},
      {"the window is resized", [&] { Screen::SetSize(1600, 720); }, true},
      {"the root's height changes", [&] { root->ManualHeight = 900; }, true},
      {"an offset is written", [&] { w->LeftAnchor.Absolute = 25; }, true},
      {"a node target moves",
       [&] {
         marker->GetTransform().SetLocalPosition({0, 200, 0});
       },
       true},
      {"code moves the widget",
       [&] {
         // With all four sides anchored the next layout puts the widget back, so a position
         // written by code does not last.
         w->GetTransform().SetLocalPosition({0, 0, 0});
       },
       false},
      {"a side gets another target", [&] { w->LeftAnchor.Target = &other->GetGameObject(); }, true},
      {"a target is destroyed", [&] { GetScene().DestroyImmediate(marker); }, false},
  };
  // Gives the first case a laid-out rectangle to start from.
  Frames();
  for (const Case& c : cases) {
    const UiRect before = w->RectIn(&rootObject->GetTransform());
    c.Change();
    // This frame has to notice the change by itself, while the UpdateAnchors call below forces an
    // evaluation. A change that went unnoticed would leave the two rectangles different.
    Frames();
    const UiRect laidOut = w->RectIn(&rootObject->GetTransform());
    w->UpdateAnchors();
    const UiRect fresh = w->RectIn(&rootObject->GetTransform());
    ExpectRect(laidOut, fresh.Left, fresh.Bottom, fresh.Right, fresh.Top, c.Name);
    // Adds up the movement of the four sides, so that a shift and a resize both count. Checking it
    // against Moves keeps a case from passing merely because its change had no effect.
    const bool moved = std::fabs(before.Left - fresh.Left) + std::fabs(before.Right - fresh.Right) +
                           std::fabs(before.Bottom - fresh.Bottom) + std::fabs(before.Top - fresh.Top) >
                       1e-3f;
    EXPECT_EQ(moved, c.Moves) << c.Name;
  }
}

using Widgets = UiFixture;

TEST_F(Widgets, PivotChangeKeepsTheRectangleOnScreen) {
  auto* w = Add<Sprite>("w", nullptr, {10, 20, 0});
  w->SetSize(100, 40);
  UiRect before = w->RectIn(&rootObject->GetTransform());
  for (auto p : {Widget::Pivot::BottomLeft, Widget::Pivot::TopRight, Widget::Pivot::Center}) {
    w->SetPivot(p);
    UiRect r = w->RectIn(&rootObject->GetTransform());
    ExpectRect(r, before.Left, before.Bottom, before.Right, before.Top, "pivot");
  }
  // The rectangle spans -40 to 60 by 0 to 40, so with the pivot in its bottom-left corner the node
  // has to move from (10, 20) to (-40, 0).
  w->SetPivot(Widget::Pivot::BottomLeft);
  EXPECT_FLOAT_EQ(w->GetTransform().LocalPosition().x, -40);
  EXPECT_FLOAT_EQ(w->GetTransform().LocalPosition().y, 0);
  w->SetRawPivot(Widget::Pivot::Center);  // keeps the node, moves the rectangle
  // The node stays at (-40, 0) but is now the centre: the sides are -40 - 50 = -90 and -40 + 50 =
  // 10, bottom and top -20 and 20.
  ExpectRect(w->RectIn(&rootObject->GetTransform()), -90, -20, 10, 20, "raw pivot");
}

TEST_F(Widgets, AlphaMultipliesDownTheTree) {
  struct Case {
    float Screen, Group, Item, Expected;
  };
  // The third row gives 0.5 * 0.4 * 1 = 0.2, and the last 1 * 0.3 * 0.5 = 0.15.
  const Case cases[] = {{1, 1, 1, 1}, {0, 1, 1, 0}, {0.5f, 0.4f, 1, 0.2f}, {1, 0.3f, 0.5f, 0.15f}};
  for (const Case& c : cases) {
    auto* screen = Add<Panel>("screen");
    auto* group = Add<Sprite>("group", &screen->GetGameObject());
    GameObject* plain = Object("plain node", &group->GetGameObject());  // no widget: passes alpha through
    auto* item = Add<Sprite>("item", plain);
    item->SetSpriteName("white");
    group->SetSpriteName("white");
    screen->SetAlpha(c.Screen);
    group->SetAlpha(c.Group);
    item->SetAlpha(c.Item);
    EXPECT_NEAR(item->FinalAlpha(), c.Expected, 1e-5);
    // The drawn vertices carry the product too.
    UiDrawList list = Draw();
    float maxAlpha = 0;
    // Alpha is the top byte of rgba, so the shift leaves 0 to 255, which the division brings back
    // to 0 to 1.
    for (auto& v : list.Vertices) maxAlpha = std::max(maxAlpha, (v.rgba >> 24) / 255.0f);
    // The group is drawn as well and can be more opaque than the item, so the maximum is the
    // larger of the two products: in the last row the group's 0.3 beats the item's 0.15. The wider
    // tolerance leaves room for rounding to 8 bits. A product of zero is not compared.
    if (c.Expected * c.Group > 0) { EXPECT_NEAR(maxAlpha, std::max(c.Expected, c.Screen * c.Group), 0.01); }
    // Removes this case's branch, whose sprites would otherwise be in the next case's draw list
    // and could raise its maximum.
    GetScene().DestroyImmediate(&screen->GetGameObject());
  }
}

TEST_F(Widgets, DrawListIsInWindowPixelsAndOrderedByDepth) {
  auto* back = Add<Sprite>("back", nullptr, {0, 0, 0});
  back->SetSpriteName("white");
  back->SetSize(100, 50);
  back->SetDepth(2);
  auto* front = Add<Sprite>("front");
  front->SetSpriteName("white");
  front->SetSize(10, 10);
  front->SetDepth(1);
  front->SetColor(Color::Red());
  UiDrawList list = Draw(640, 360);  // half the pixels: half a pixel per unit
  ASSERT_EQ(list.Batches.size(), 1u) << "one atlas, no clip: one batch";
  ASSERT_EQ(list.Vertices.size(), 8u);
  // Depth 1 draws first; its first vertex is the bottom-left corner.
  EXPECT_EQ(list.Vertices[0].rgba, Color::Red().ToRGBA8());
  // Ten units are 5 pixels at this scale, so the left edge lies 2.5 left of the middle at 320. The
  // bottom edge is at 180 + 2.5 because y grows downward.
  EXPECT_FLOAT_EQ(list.Vertices[0].x, 320 - 2.5f);
  EXPECT_FLOAT_EQ(list.Vertices[0].y, 180 + 2.5f);
  // Vertices 4 to 7 belong to the back sprite, and index 2 within a quad is its top-right corner.
  // Its 100x50 units are 50x25 pixels, hence 25 to the right and 12.5 up.
  EXPECT_FLOAT_EQ(list.Vertices[4 + 2].x, 320 + 25);
  EXPECT_FLOAT_EQ(list.Vertices[4 + 2].y, 180 - 12.5f);
  // Two quads, each of two triangles with three indices.
  EXPECT_EQ(list.Batches[0].indexCount, 12u);
}

TEST_F(Widgets, ClippingPanelsGiveScissorRectsAndSplitBatches) {
  auto* outside = Add<Sprite>("outside");
  outside->SetSpriteName("white");
  auto* panel = Add<Panel>("panel", nullptr, {100, 0, 0});
  panel->Clipping = true;
  panel->SetSize(200, 100);
  panel->SetDepth(1);
  auto* inside = Add<Sprite>("inside", &panel->GetGameObject());
  inside->SetSpriteName("white");
  auto* nested = Add<Panel>("nested", &panel->GetGameObject(), {100, 0, 0});
  nested->Clipping = true;
  nested->SetSize(100, 100);
  nested->SetDepth(2);
  auto* deep = Add<Sprite>("deep", &nested->GetGameObject());
  deep->SetSpriteName("white");
  UiDrawList list = Draw();
  // The three sprites share one image, so only the change of clip rectangle keeps them in separate
  // batches.
  ASSERT_EQ(list.Batches.size(), 3u);
  EXPECT_FALSE(list.Batches[0].clip);
  EXPECT_TRUE(list.Batches[1].clip);
  // In root units the panel spans 0 to 200, and with the origin at pixel 640 its left edge is at
  // 640. Its top at y = 50 is pixel 360 - 50 = 310.
  EXPECT_EQ(list.Batches[1].clipX, 640);
  EXPECT_EQ(list.Batches[1].clipY, 310);
  EXPECT_EQ(list.Batches[1].clipW, 200);
  EXPECT_EQ(list.Batches[1].clipH, 100);
  // The nested panel clips to the intersection of both.
  EXPECT_EQ(list.Batches[2].clipX, 790);
  // On its own the nested panel would span pixels 790 to 890, but the outer one ends at 840, which
  // leaves 50.
  EXPECT_EQ(list.Batches[2].clipW, 50);
}

TEST_F(Widgets, InactiveAndDisabledWidgetsDoNotDraw) {
  auto* a = Add<Sprite>("a");
  a->SetSpriteName("white");
  auto* b = Add<Sprite>("b");
  b->SetSpriteName("white");
  auto* child = Add<Sprite>("child", &b->GetGameObject());
  child->SetSpriteName("white");
  // A simple sprite is one quad of four vertices, so the counts 12, 8 and 4 mean three, two and
  // one sprites drawn.
  EXPECT_EQ(Draw().Vertices.size(), 12u);
  b->SetEnabled(false);  // hides b only
  EXPECT_EQ(Draw().Vertices.size(), 8u);
  b->GetGameObject().SetActive(false);  // hides the subtree
  EXPECT_EQ(Draw().Vertices.size(), 4u);
}

TEST_F(Widgets, SpritesSliceFillFlipAndLogMissingNames) {
  auto* s = Add<Sprite>("s");
  s->SetSpriteName("button");
  s->SetType(Sprite::Type::Sliced);
  s->SetSize(200, 60);
  // Slicing cuts the sprite into three columns and three rows, and each of the nine cells has a
  // quad of its own.
  EXPECT_EQ(s->Geometry().Vertices.size(), 9u * 4);
  s->SetType(Sprite::Type::Filled);
  s->SetFillAmount(0.25f);
  ASSERT_EQ(s->Geometry().Vertices.size(), 4u);
  // Vertices 0 and 2 are opposite corners, so their x difference is the drawn width: a quarter of
  // 200.
  EXPECT_FLOAT_EQ(s->Geometry().Vertices[2].x - s->Geometry().Vertices[0].x, 50);
  s->SetType(Sprite::Type::Simple);
  float u0 = s->Geometry().Vertices[0].u;
  s->SetFlip(Sprite::Flip::Horizontally);
  // The flip swaps the u of the left and right edges, so the right corner now carries what the
  // left one had.
  EXPECT_FLOAT_EQ(s->Geometry().Vertices[2].u, u0);
  // Capturing starts before the unknown name is set, so the warning is caught whether setting the
  // name or building the geometry logs it.
  Log::Capture cap;
  s->SetSpriteName("no such sprite");
  EXPECT_TRUE(s->Geometry().Empty());
  EXPECT_TRUE(cap.Contains(LogType::Warning, "no such sprite"));
}

TEST_F(Widgets, UnchangedWidgetsKeepTheirGeometry) {
  auto* s = Add<Sprite>("s");
  s->SetSpriteName("star");
  // Geometry builds the vertices when they are needed and clears the dirty flag. The address is
  // kept to show at the end that a rebuild refills the same object.
  const WidgetGeometry* g = &s->Geometry();
  EXPECT_FALSE(s->IsGeometryDirty());
  s->SetSpriteName("star");  // same name: nothing to rebuild
  s->SetAlpha(0.5f);         // alpha and tint apply when batching
  // Moving the node also leaves the stored vertices valid, so none of these three changes may set
  // the flag.
  s->GetTransform().SetLocalPosition({5, 5, 0});
  EXPECT_FALSE(s->IsGeometryDirty());
  s->SetSpriteName("circle");
  EXPECT_TRUE(s->IsGeometryDirty());
  EXPECT_EQ(&s->Geometry(), g);
}

TEST_F(Widgets, TextureWidgetsUseTheirUvRectangle) {
  auto* t = Add<TextureWidget>("paper");
  t->SetTexture(std::make_shared<Image>(4, 4));
  // The rectangle is x, y, width, height with v growing downward: the top edge gets -0.5 and the
  // bottom edge -0.5 + 1 = 0.5. Values outside 0 to 1 reach the vertices unchanged.
  t->SetUvRect({0, -0.5f, 1, 1});
  UiDrawList list = Draw();
  ASSERT_EQ(list.Vertices.size(), 4u);
  EXPECT_FLOAT_EQ(list.Vertices[1].v, -0.5f);  // top-left
  EXPECT_FLOAT_EQ(list.Vertices[0].v, 0.5f);
  EXPECT_EQ(list.Batches[0].image, t->GetTexture().get());
}

TEST_F(Widgets, BatchesJoinOnlyWhenNothingBetweenOverlaps) {
  auto picture = std::make_shared<Image>(4, 4);
  auto* a = Add<Sprite>("a", nullptr, {0, 0, 0});
  a->SetSpriteName("white");
  auto* b = Add<TextureWidget>("b", nullptr, {50, 0, 0});
  b->SetTexture(picture);
  b->SetDepth(1);
  auto* c = Add<Sprite>("c", nullptr, {100, 0, 0});  // overlaps b: must draw after it
  c->SetSpriteName("white");
  c->SetDepth(2);
  UiDrawList list = Draw();
  // a and c share an image, but drawing c together with a would put it under b, which it overlaps.
  // Order wins over joining, so there are three batches.
  ASSERT_EQ(list.Batches.size(), 3u);
  EXPECT_EQ(list.Batches[1].image, picture.get());
  c->GetTransform().SetLocalPosition({400, 0, 0});  // clear of b: joins a's batch
  list = Draw();
  ASSERT_EQ(list.Batches.size(), 2u);
  // The first batch now holds a and c, two quads of six indices. c is drawn before b although its
  // depth is higher, which cannot be seen because they do not touch.
  EXPECT_EQ(list.Batches[0].indexCount, 12u);
  EXPECT_EQ(list.Batches[1].image, picture.get());
}

TEST_F(Widgets, SidesAndCornersInAnotherNodesSpace) {
  GameObject* group = Object("group", nullptr, {100, 50, 0});
  group->GetTransform().SetLocalScale({2, 2, 1});
  auto* w = Add<Sprite>("w", group, {10, 0, 0});
  w->SetSize(40, 20);
  // The group maps a local x to 100 + 2 * x in the root. The sprite's sides are at 10 - 20 and 10
  // + 20 in the group, so they come out at 80 and 160.
  auto sides = w->GetSides(&rootObject->GetTransform());  // left, top, right, bottom
  EXPECT_FLOAT_EQ(sides[0].x, 100 + 2 * (10 - 20));
  EXPECT_FLOAT_EQ(sides[1].y, 50 + 2 * 10);
  EXPECT_FLOAT_EQ(sides[2].x, 100 + 2 * (10 + 20));
  EXPECT_FLOAT_EQ(sides[3].y, 50 - 2 * 10);
  // In the widget's own space the group's offset and scale drop out, leaving half of its width of
  // 40.
  auto local = w->GetSides(&w->GetTransform());
  EXPECT_FLOAT_EQ(local[0].x, -20);
  // The root's own rectangle is the virtual screen.
  auto screen = root->LocalCorners();
  EXPECT_FLOAT_EQ(screen[0].x, -640);
  EXPECT_FLOAT_EQ(screen[2].y, 360);
  root->ManualHeight = 360;  // half the units: two pixels per unit
  // No frame runs here, so the window size is handed to the root directly to apply the new height.
  // 720 pixels over 360 units is 2 per unit, and half the width is 1280 / 2 / 2 = 320 units.
  root->SetWindowSize(1280, 720);
  EXPECT_FLOAT_EQ(root->PixelsPerUnit(), 2);
  EXPECT_FLOAT_EQ(root->LocalCorners()[2].x, 320);
  // Converting to world and back must return the same pixel, so both directions have to agree on
  // scale, origin and the turned y axis.
  Vector2 px = root->WorldToScreen(root->ScreenToWorld({100, 200}));
  EXPECT_FLOAT_EQ(px.x, 100);
  EXPECT_FLOAT_EQ(px.y, 200);
}
