/*
 * Builds the tutorial's overlay on the head-up display and hands its parts to the TutorialManager.
 * BuildTutorialHud first paints the marker pictures into the default atlas, then creates the dark
 * tap screen, the two message boxes and the markers, whose sprites refer to those pictures by
 * name. The tweens made here are left stopped, so showing a box or marker is up to whoever holds
 * the manager's pointers. Last comes a table of anchors, indexed by tutorial type, that says where
 * a marker sits relative to a control; controls are looked up by name once, while the table is
 * built.
 */
#include "content/scene/TutorialHud.h"

#include <cmath>
#include <string>

#include "content/scene/SceneWidgets.h"
#include "platform/core/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/SpriteAnimation.h"
#include "platform/widgets/SpritePainter.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/TweenScale.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialTapToContinueListener.h"

namespace tv {

namespace {
using TT = TutorialManager::TutorialTypes;
using SpritePainter::Rgba8;

// Searches depth first and returns the first match, or null when nothing matches. The root's own
// name is not tested. A match deep under an earlier child wins over a direct child that comes
// later, so names should be unique below the root.
GameObject* FindNamed(GameObject& root, const std::string& name) {
  for (Transform* child : root.GetTransform().Children()) {
    GameObject& o = child->GetGameObject();
    if (o.Name() == name) return &o;
    if (GameObject* found = FindNamed(o, name)) return found;
  }
  return nullptr;
}

// Distance from (x, y) to the segment a–b. The point is projected onto the line and t is clamped
// to the ends, so the set of points within a radius is a bar with round caps. The ends must
// differ, because their squared distance is the divisor. For (35, 40) against (30, 6)–(30, 30), t
// is 34 * 24 / 576 = 1.42, clamped to 1, and the distance is taken from (30, 30): about 11.2.
float Segment(float x, float y, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = Mathf::Clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The markers' pictures: an arrow pointing left, a ring of light, a pointing hand, and the phone
// upright and tilted back.
void PaintTutorialSprites() {
  Atlas& atlas = *Atlas::Default();
  const Rgba8 white{255, 255, 255, 255}, clear{0, 0, 0, 0};
  SpritePainter::Paint(atlas, "TutorialArrow", 0, [=](float x, float y) {
    // The head is a triangle with its tip at (6, 32) that grows one pixel up and down per column,
    // to a half height of 24 at x = 30. The shaft starts at 28, inside the head, so no gap shows
    // between them.
    const bool head = x >= 6 && x <= 30 && std::fabs(y - 32) <= (x - 6) * 1.0f;
    const bool shaft = x > 28 && x <= 60 && std::fabs(y - 32) <= 8;
    return head || shaft ? white : clear;
  });
  SpritePainter::Paint(atlas, "TutorialLight", 0, [=](float x, float y) {
    const float d = std::hypot(x - 32, y - 32);
    // Pixels outside the ring leave early, which keeps the alpha below from going negative before
    // its cast to an unsigned byte. Alpha peaks at 255 at radius 26.5 and falls to 0 at 22 and 31;
    // at 24.25 it is half, 127.
    if (d > 31 || d < 22) return clear;
    const uint8_t a = static_cast<uint8_t>(255 * (1 - std::fabs(d - 26.5f) / 4.5f));
    return Rgba8{255, 240, 160, a};
  });
  SpritePainter::Paint(atlas, "TutorialHand", 0, [=](float x, float y) {
    // The finger is a bar of radius 5, so it reaches from y = 1 down into the palm, which begins
    // at 28.
    const bool finger = Segment(x, y, 30, 6, 30, 30) <= 5;
    const bool palm = x >= 20 && x <= 50 && y >= 28 && y <= 58;
    return finger || palm ? Rgba8{255, 224, 190, 255} : clear;
  });
  // Two frames: the phone standing, then leaning back (shorter, with its top edge lit).
  for (int frame = 0; frame < 2; ++frame) {
    const float top = frame == 0 ? 6.0f : 20.0f;
    // Gives tiltframe1 and tiltframe2. BuildMarkers shows the first by name and animates over the
    // prefix "tiltframe", so the three names have to change together.
    SpritePainter::Paint(atlas, "tiltframe" + std::to_string(frame + 1), 0, [=](float x, float y) {
      if (x < 18 || x > 46 || y < top || y > 58) return clear;
      // A white outline 3 pixels wide. In the second frame it is followed by the lit strip, rows
      // 23 to 28, where the first frame has only the dark face.
      if (x < 21 || x > 43 || y < top + 3 || y > 55) return white;
      return y < top + 8 && frame == 1 ? Rgba8{140, 200, 255, 255} : Rgba8{40, 60, 90, 255};
    });
  }
}

// One message box: its panel with heading and text, fading in and out as a whole.
MessageData BuildBox(Scene& s, Transform& hud, const char* name, Vector2 pos, Vector2 size, int headingSize) {
  // Two levels: the outer object holds the position and the fade component, the inner Box widget
  // is what the fade acts on. Panel and labels hang under Box, which lets one tween cover them
  // together.
  GameObject* box = HiddenObject(s, &hud, name);
  box->GetTransform().SetLocalPosition({pos.x, pos.y, 0});
  Widget* root = AddWidget(s, &box->GetTransform(), {.name = "Box", .size = size, .depth = 60});
  AddSprite(
      s, &root->GetTransform(),
      {.name = "Panel", .sprite = "panel", .size = size, .depth = 60, .color = Color(0.05f, 0.08f, 0.14f, 0.92f)});
  MessageData d;
  // The heading is centred 34 below the panel's top edge: a box 300 high puts it at 150 - 34 =
  // 116. The text below is 40 narrower than the panel, 20 on either side, and grows in height with
  // its content.
  d.MessageHeading = AddLabel(s, &root->GetTransform(),
                              {.name = "Heading", .size = headingSize, .pos = {0, size.y * 0.5f - 34}, .depth = 61});
  d.MessageDescription = AddLabel(s, &root->GetTransform(),
                                  {.name = "Description",
                                   .size = 24,
                                   .pos = {0, -12},
                                   .depth = 61,
                                   .width = size.x - 40,
                                   .overflow = Label::Overflow::ResizeHeight});
  auto* fade = box->AddComponent<TweenAlpha>();
  fade->Target = root;
  fade->From = 0;
  fade->To = 1;
  fade->Duration = 0.3f;
  fade->Stop();
  // Stopping the tween alone would leave the box at its present alpha. Sampling at 0 applies the
  // From value, so the box starts out transparent.
  fade->Sample(0);
  d.Tween = fade;
  return d;
}

// Adds a tween that does not run until something starts it. Only the duration is set; target and
// end values keep the component's defaults unless the caller fills them in.
template <class T>
T* Tween(GameObject& o, float duration) {
  auto* t = o.AddComponent<T>();
  t->Duration = duration;
  t->Stop();
  return t;
}

// A marker starts inactive at depth 70, in front of the message boxes at 60 and 61.
Sprite* Marker(Scene& s, Transform& hud, const char* name, const char* sprite, Vector2 size, Color c) {
  Sprite* m =
      AddSprite(s, &hud, {.name = name, .sprite = sprite, .size = size, .depth = 70, .color = c, .active = false});
  // Anchors are applied when the marker is switched on and not on later frames, so a position
  // tween can then move it without being pulled back.
  m->UpdateMode = Widget::AnchorUpdate::OnEnable;
  return m;
}

void BuildMarkers(Scene& s, Transform& hud, TutorialManager& tm) {
  const Color gold(1, 0.85f, 0.3f, 1);
  for (bool vertical : {true, false}) {
    // Each arrow has three levels with one job each: the holder carries the fade, Place takes the
    // anchors, and the arrow sprite bounces inside Place. Merging the last two would set the
    // bounce against the anchored position.
    GameObject* holder = HiddenObject(s, &hud, vertical ? "Vertical Arrow" : "Horizontal Arrow");
    Widget* frame = AddWidget(s, &holder->GetTransform(), {.name = "Place", .size = {80, 80}, .depth = 70});
    frame->UpdateMode = Widget::AnchorUpdate::OnEnable;
    holder->SetActive(false);
    Sprite* arrow =
        AddSprite(s, &frame->GetTransform(),
                  {.name = "Arrow", .sprite = "TutorialArrow", .size = {64, 64}, .depth = 71, .color = gold});
    // The picture points left, and a quarter turn counter-clockwise about z turns left into down.
    if (vertical) arrow->GetTransform().SetLocalEulerAngles({0, 0, 90});  // pointing down
    auto* fade = Tween<TweenAlpha>(*holder, 0.25f);
    fade->Target = frame;
    fade->From = 0;
    // Only duration and style are set. How far and in which direction the arrow swings is not
    // decided here.
    auto* bounce = Tween<TweenPosition>(arrow->GetGameObject(), 0.45f);
    bounce->TweenStyle = Tweener::Style::PingPong;
    (vertical ? tm.VerticalArrow : tm.HorizontalArrow) = frame;
    (vertical ? tm.VerticalArrowChildWidget : tm.HorizontalArrowChildWidget) = arrow;
    (vertical ? tm.VerticalArrowTween : tm.HorizontalArrowTween) = fade;
    (vertical ? tm.VerticalArrowBounce : tm.HorizontalArrowBounce) = bounce;
  }
  Sprite* light = Marker(s, hud, "Light Circle", "TutorialLight", {110, 110}, Color(1, 0.95f, 0.6f, 1));
  // The light grows from nothing to the tween's default end scale. Its position tween is a
  // separate component, so growing and travelling can run independently.
  auto* grow = Tween<TweenScale>(light->GetGameObject(), 0.35f);
  grow->From = Vector3::Zero();
  tm.LightCircle = light;
  tm.LightCircleTween = grow;
  tm.LightCirclePosTween = Tween<TweenPosition>(light->GetGameObject(), 0.8f);
  Sprite* hand = Marker(s, hud, "Hand Pointer", "TutorialHand", {70, 70}, Color::White());
  auto* handFade = Tween<TweenAlpha>(hand->GetGameObject(), 0.3f);
  handFade->Target = hand;
  handFade->From = 0;
  tm.HandPointer = hand;
  tm.HandPointerFadeTween = handFade;
  // Moves the hand between two places; the fade above is separate, so the hand can appear before
  // it starts to glide.
  tm.HandPointerTween = Tween<TweenPosition>(hand->GetGameObject(), 1.5f);
  Sprite* phone = Marker(s, hud, "Multi Frame", "tiltframe1", {120, 120}, Color::White());
  auto* phoneFade = Tween<TweenAlpha>(phone->GetGameObject(), 0.3f);
  phoneFade->Target = phone;
  phoneFade->From = 0;
  auto* frames = phone->GetGameObject().AddComponent<SpriteAnimation>();
  // With two frames at 2 per second each picture stays half a second. The animation is disabled
  // below until the phone is shown.
  frames->FramesPerSecond = 2;
  frames->SetNamePrefix("tiltframe");
  frames->SetEnabled(false);
  tm.MultiFrame = phone;
  tm.MultiFrameFadeTween = phoneFade;
  tm.MultiFrameAnimation = frames;
}

// --- Where each marker goes -----------------------------------------------------------------

tv::Anchor Side(GameObject* t, float rel, int abs) {
  // rel picks a point along the target's span, 0 for left or bottom and 1 for right or top, and
  // abs shifts it by a fixed distance. The helpers below pass their four sides to TweenAnchorData
  // in the order top, right, bottom, left.
  tv::Anchor a;
  a.Set(t, rel, abs);
  return a;
}
// Centred on a point of the target (rx, ry across it), w by h.
TweenAnchorData At(GameObject* t, float rx, float ry, int w, int h, bool flip = false) {
  // Each pair of opposite sides shares one relative point and differs only by half the size, so
  // the marker keeps its size whatever the target's. On a throttle 400 high, ry = 0.12 gives a
  // centre 48 above the bottom, and a 70 high hand spans 13 to 83. The halves are integer
  // divisions, so use even sizes.
  return TweenAnchorData(Side(t, ry, h / 2), Side(t, rx, w / 2), Side(t, ry, -h / 2), Side(t, rx, -w / 2), flip);
}
// Around the whole target, `m` outside its edges.
TweenAnchorData Around(GameObject* t, int m) {
  // This one does scale with its target: a margin of 12 round a 100 by 100 button gives 124 by
  // 124.
  return TweenAnchorData(Side(t, 1, m), Side(t, 1, m), Side(t, 0, -m), Side(t, 0, -m), false);
}
// An arrow beside the target pointing at it: on its left pointing right (flipped), or on its
// right pointing left.
TweenAnchorData Beside(GameObject* t, bool left) {
  // Both cases give an 80 by 80 area, the size of the arrow's Place widget, with a gap of 6 to the
  // target and centred on its height. The picture points left, hence the flip for an arrow
  // standing on the left.
  return left ? TweenAnchorData(Side(t, 0.5f, 40), Side(t, 0, -6), Side(t, 0.5f, -40), Side(t, 0, -86), true)
              : TweenAnchorData(Side(t, 0.5f, 40), Side(t, 1, 86), Side(t, 0.5f, -40), Side(t, 1, 6), false);
}
// Above the target, pointing down at it.
TweenAnchorData Above(GameObject* t) {
  // The same 80 by 80 area and gap of 6, now over the target's top edge and centred on its width.
  return TweenAnchorData(Side(t, 1, 86), Side(t, 0.5f, 40), Side(t, 1, 6), Side(t, 0.5f, -40), false);
}

struct Targets {
  Scene& s;
  Transform& hud;
  GameObject& ui;
  // The control by name, or a stand-in widget where the display does not show it yet.
  GameObject* Get(const std::string& name, Vector2 fallback, Vector2 size) {
    if (GameObject* found = FindNamed(ui, name)) return found;
    return &AddWidget(s, &hud, {.name = "Tutorial Anchor " + name, .pos = fallback, .size = size})->GetGameObject();
  }
};

// The fallback places mirror the cockpit's layout: the five round buttons stand 120 apart from
// -220 to 260, and the plate, 620 wide round x = 20, reaches 20 past the outer ones. Keep both in
// step when a control moves.
std::vector<TweenAnchorData> BuildAnchors(Scene& s, Transform& hud, GameObject& ui) {
  Targets t{s, hud, ui};
  GameObject* engine = t.Get("Engine Button", {-220, -290}, {100, 100});
  GameObject* gear = t.Get("Gear Button", {-100, -290}, {100, 100});
  GameObject* drive = t.Get("Drive Button", {20, -290}, {100, 100});
  GameObject* speed = t.Get("Double Speed Button", {140, -290}, {100, 100});
  GameObject* special = t.Get("Special Button", {260, -290}, {100, 100});
  GameObject* buttons = t.Get("Cockpit Buttons Plate", {20, -290}, {620, 116});
  GameObject* camera = t.Get("Camera Button", {570, 215}, {92, 80});
  GameObject* menu = t.Get("Menu Button", {590, 320}, {70, 60});
  GameObject* minimap = t.Get("Minimap", {-520, -160}, {220, 220});
  GameObject* zoomIn = t.Get("Minimap Zoom In", {-380, -100}, {60, 60});
  GameObject* zoomOut = t.Get("Minimap Zoom Out", {-380, -200}, {60, 60});
  GameObject* altimeter = t.Get("Altitude", {0, 262}, {200, 40});
  GameObject* speedometer = t.Get("Speedometer", {-240, 262}, {200, 40});
  GameObject* log = t.Get("Message Log", {-520, 250}, {300, 120});
  GameObject* throttle = t.Get("Throttle Frame", {530, -110}, {170, 400});
  GameObject* right = t.Get("Right Throttle", {570, -110}, {40, 360});
  GameObject* stick = t.Get("Joystick Background", {-470, -170}, {260, 260});
  // One slot per tutorial type. A type that gets no set call below keeps a default-constructed
  // entry, so a new type needs a line here.
  std::vector<TweenAnchorData> a(TutorialManager::TutorialTypeCount);
  // The enum value is used as the index without a check, so it must lie below TutorialTypeCount.
  auto set = [&](TT type, TweenAnchorData d) { a[static_cast<size_t>(type)] = d; };
  set(TT::Arrow_EngineButton, Above(engine));
  set(TT::Arrow_LandingGearButton, Above(gear));
  set(TT::Arrow_DrivingGearButton, Above(drive));
  set(TT::Arrow_GameplayButtons, Above(buttons));
  set(TT::Arrow_Altimeter, Beside(altimeter, false));
  set(TT::Arrow_SwitchCameraButton, Beside(camera, true));
  set(TT::Arrow_MenuButton, Beside(menu, true));
  set(TT::Arrow_Minimap, Above(minimap));
  set(TT::Arrow_Speedometer, Beside(speedometer, true));
  set(TT::Arrow_Throttle, Beside(throttle, true));
  set(TT::Arrow_MinimapZoomIn, Beside(zoomIn, false));
  set(TT::Arrow_MinimapZoomOut, Beside(zoomOut, false));
  set(TT::Arrow_NotifcationBox, Beside(log, false));
  set(TT::Light_EngineButton, Around(engine, 12));
  set(TT::Light_LandingGearButton, Around(gear, 12));
  set(TT::Light_DrivingGearButton, Around(drive, 12));
  set(TT::Light_SwitchCameraButton, Around(camera, 12));
  set(TT::Light_MenuButton, Around(menu, 12));
  set(TT::Light_Minimap, Around(minimap, 12));
  set(TT::Light_MinimapZoomIn, Around(zoomIn, 10));
  set(TT::Light_MinimapZoomOut, Around(zoomOut, 10));
  set(TT::Hand_ThrottleBottom, At(throttle, 0.5f, 0.12f, 70, 70));
  set(TT::Hand_ThrottleTop, At(throttle, 0.5f, 0.85f, 70, 70));
  set(TT::Hand_JoystickCenter, At(stick, 0.5f, 0.5f, 70, 70));
  set(TT::Hand_JoystickBottom, At(stick, 0.5f, 0.12f, 70, 70));
  set(TT::Hand_JoystickTop, At(stick, 0.5f, 0.88f, 70, 70));
  set(TT::Pos_Joystick, At(stick, 0.5f, 0.5f, 140, 140));
  set(TT::Arrow_TimeProgression, Above(speed));
  set(TT::Arrow_SpecialButton, Above(special));
  set(TT::Light_TimeProgression, Around(speed, 12));
  set(TT::Light_SpecialButton, Around(special, 12));
  set(TT::Hand_ThrottleRightTop, At(right, 0.5f, 0.88f, 70, 70));
  set(TT::Hand_ThrottleRightMid, At(right, 0.5f, 0.5f, 70, 70));
  return a;
}
}  // namespace

// Call it once the display under uiRoot exists, since controls are searched for during this call.
// tm receives plain pointers to objects the scene creates and must not use them after those are
// gone.
void BuildTutorialHud(Scene& scene, Transform& hud, GameObject& uiRoot, TutorialManager& tm) {
  PaintTutorialSprites();
  // The dark screen behind the large box, which also takes the tap that moves the lesson on.
  GameObject* dark = HiddenObject(scene, &hud, "Tutorial Dark Background");
  // Depth 55 lies under the boxes at 60 and the markers at 70, so those stay bright while what
  // lies below is dimmed.
  AddSprite(scene, &dark->GetTransform(),
            {.name = "Dark", .sprite = "white", .size = {4000, 4000}, .depth = 55, .color = Color(0, 0, 0, 0.55f)});
  tm.DarkBackground = dark;
  tm.MessageDataList.clear();
  // The order matters to code that indexes the list: entry 0 is the large box, entry 1 the hint.
  tm.MessageDataList.push_back(BuildBox(scene, hud, "Tutorial Box", {0, 40}, {760, 300}, 38));
  tm.MessageDataList.push_back(BuildBox(scene, hud, "Tutorial Hint", {0, 170}, {620, 170}, 30));
  // As a child of the dark screen, the tap area is active only while that screen is, so a hint
  // shown without it does not block touches on the controls.
  GameObject* tap = scene.CreateObject("Tutorial Tap Area", &dark->GetTransform());
  tap->AddComponent<TouchArea>()->Size = {4000, 4000};
  tap->AddComponent<Button>();
  tap->AddComponent<TutorialTapToContinueListener>();
  BuildMarkers(scene, hud, tm);
  tm.ArrowTweenAnchorData = BuildAnchors(scene, hud, uiRoot);
}

}  // namespace tv
