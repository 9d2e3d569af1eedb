/*
 * Places marker icons on the round minimap. CreateMarker stores a record with its icon object, the
 * setters change the record, and the next UpdateMarkers pass carries the change to the icon;
 * SetMarkerState alone acts on the icon at once. In a pass UpdateMarker decides whether and where
 * a marker shows, WriteLook sets sprite, colour and scale, and TurnAway sets the roll. ZoomLevel
 * also sizes MinimapCamera's view, so picture and icons zoom together.
 */
#include "views/MinimapManager.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Sprite.h"
#include "views/MinimapCamera.h"

namespace tv {

void MinimapManager::OnCreate() {
  // The newest manager takes over Instance, while in MinimapCamera the first one keeps it.
  // OnDestroy therefore checks for itself before clearing, or an old manager's end would wipe out
  // its successor.
  Instance = this;
  Markers.assign(MarkerTypeCount, MarkerStorage{});
}

void MinimapManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

MinimapManager::MarkerData* MinimapManager::Find(MarkerType type, int id) {
  const size_t t = static_cast<size_t>(type);
  // A negative type turns into a huge unsigned value and fails the same test as one that is too
  // large.
  if (t >= Markers.size() || id < 0 || id >= static_cast<int>(Markers[t].Data.size())) return nullptr;
  return &Markers[t].Data[static_cast<size_t>(id)];
}

// The pointer leads into the list's vector, so it must not be held across CreateMarker or
// ClearMarkers for that type.
const MinimapManager::MarkerData* MinimapManager::GetMarker(MarkerType type, int id) const {
  return const_cast<MinimapManager*>(this)->Find(type, id);
}

int MinimapManager::MarkerCount(MarkerType type) const {
  const size_t t = static_cast<size_t>(type);
  return t < Markers.size() ? static_cast<int>(Markers[t].Data.size()) : 0;
}

GameObject* MinimapManager::MakeIcon() {
  GameObject* container = MinimapContainer.Get();
  Transform* parent = container ? &container->GetTransform() : nullptr;
  // With no template, or one that yields nothing, a plain 24 by 24 sprite takes its place, so
  // CreateMarker has an object to work on.
  GameObject* icon = IconTemplate ? GetScene().Instantiate(IconTemplate, parent) : nullptr;
  if (!icon) {
    icon = GetScene().CreateObject("Marker", parent);
    icon->AddComponent<Sprite>()->SetSize(24, 24);
  }
  return icon;
}

int MinimapManager::CreateMarker(MarkerType type, bool alwaysVisible, bool rotateAway, bool rotateAwayOffScreen,
                                 MarkerStates state, MarkerSprites sprite, MarkerSprites offScreenSprite,
                                 const Vector3& location, const Vector3& scale, const tv::Color& color) {
  const size_t t = static_cast<size_t>(type);
  // Makes the four lists exist before one is indexed. The type itself is not tested here as it is
  // in Find, so it must be one of the enumerated kinds.
  if (Markers.size() < MarkerTypeCount) Markers.resize(MarkerTypeCount);
  MarkerData m;
  m.Obj = MakeIcon();
  m.CachedSprite = m.Obj->GetComponent<tv::Sprite>();
  if (tv::Sprite* s = m.CachedSprite.Get()) s->SetDepth(5);
  m.AlwaysVisible = alwaysVisible;
  m.RotateAway = rotateAway;
  m.RotateAwayOffScreen = rotateAwayOffScreen;
  m.Sprite = sprite;
  m.OffScreenSprite = offScreenSprite;
  m.Location = location;
  m.Scale = scale;
  m.Color = color;
  Markers[t].Data.push_back(m);
  const int id = static_cast<int>(Markers[t].Data.size()) - 1;
  // Forced, because a new record already says Hidden: without it a marker created as Hidden would
  // return early and leave its fresh icon active.
  SetMarkerState(type, state, id, true);
  return id;
}

int MinimapManager::CreateMarker(MarkerType type, const Vector3& location) {
  return CreateMarker(type, false, false, false, MarkerStates::Hidden, MarkerSprites::Default,
                      MarkerSprites::DefaultOffScreen, location, {1, 1, 1}, tv::Color::White());
}

int MinimapManager::CreateMarker(MarkerType type, bool alwaysVisible, bool rotateAway, const Vector3& location,
                                 const Vector3& scale, const tv::Color& color) {
  return CreateMarker(type, alwaysVisible, rotateAway, false, MarkerStates::Hidden, MarkerSprites::Default,
                      MarkerSprites::DefaultOffScreen, location, scale, color);
}

void MinimapManager::CreateMarkerPool(MarkerType type, int amount, const std::vector<Vector3>* locations,
                                      MarkerSprites sprite) {
  // Starting from an empty list makes the pool's IDs run from 0 to amount - 1, in the order of the
  // locations.
  ClearMarkers(type);
  for (int i = 0; i < amount; ++i) {
    // Entries past the end of the list, or the whole pool when it is null, start at a default
    // Vector3 until SetMarkerLocation is called.
    const bool known = locations && i < static_cast<int>(locations->size());
    CreateMarker(type, false, false, false, MarkerStates::Hidden, sprite, MarkerSprites::DefaultOffScreen,
                 known ? (*locations)[static_cast<size_t>(i)] : Vector3(), {1, 1, 1}, tv::Color::White());
  }
}

void MinimapManager::ClearMarkers(MarkerType type) {
  const size_t t = static_cast<size_t>(type);
  if (t >= Markers.size()) return;
  for (MarkerData& m : Markers[t].Data)
    if (GameObject* o = m.Obj.Get()) GetScene().Destroy(o);
  // IDs start again at 0 after this, so an ID kept from before the clearing may name a different
  // marker later.
  Markers[t].Data.clear();
}

void MinimapManager::ClearAllMarkers() {
  for (int t = 0; t < MarkerTypeCount; ++t) ClearMarkers(static_cast<MarkerType>(t));
}

// Hidden and Visible last only until the next pass, which sets them again from the distance.
// Disabled is the state to use for keeping a marker off the map, as UpdateMarker leaves it alone.
void MinimapManager::SetMarkerState(MarkerType type, MarkerStates state, int id, bool force) {
  MarkerData* m = Find(type, id);
  if (!m || (m->State == state && !force)) return;
  m->State = state;
  if (GameObject* o = m->Obj.Get()) {
    o->SetActive(state == MarkerStates::Visible);
    ++WidgetWrites;
  }
}

void MinimapManager::SetMarkerSprite(MarkerType type, int id, MarkerSprites sprite) {
  if (MarkerData* m = Find(type, id)) m->Sprite = sprite;
}

void MinimapManager::SetMarkerOffScreenSprite(MarkerType type, int id, MarkerSprites sprite) {
  if (MarkerData* m = Find(type, id)) m->OffScreenSprite = sprite;
}

void MinimapManager::SetMarkerLocation(MarkerType type, int id, const Vector3& location) {
  if (MarkerData* m = Find(type, id)) m->Location = location;
}

void MinimapManager::SetMarkerScale(MarkerType type, int id, const Vector3& scale) {
  if (MarkerData* m = Find(type, id)) m->Scale = scale;
}

void MinimapManager::SetMarkerColor(MarkerType type, int id, const tv::Color& color) {
  if (MarkerData* m = Find(type, id)) m->Color = color;
}

void MinimapManager::SetMarkerRotateAway(MarkerType type, int id, bool rotateAway) {
  if (MarkerData* m = Find(type, id)) m->RotateAway = rotateAway;
}

void MinimapManager::SetMarkerRotateAwayOffScreen(MarkerType type, int id, bool rotateAwayOffScreen) {
  if (MarkerData* m = Find(type, id)) m->RotateAwayOffScreen = rotateAwayOffScreen;
}

void MinimapManager::SetMarkerAlwaysVisible(MarkerType type, int id, bool alwaysVisible) {
  if (MarkerData* m = Find(type, id)) m->AlwaysVisible = alwaysVisible;
}

// The test before the step is kept, so a level just inside a limit still takes its step; the
// clamp then stops it on the limit. Unclamped, one tap from the default of 1 reached -1
// (mirrored icons, a negative orthographic size) and the next 0 divided by zero.
void MinimapManager::ZoomIn(float amount) {
  if (ZoomLevel > MinZoom) ZoomLevel = Mathf::Clamp(ZoomLevel - amount, MinZoom, MaxZoom);
}

void MinimapManager::ZoomOut(float amount) {
  if (ZoomLevel < MaxZoom) ZoomLevel = Mathf::Clamp(ZoomLevel + amount, MinZoom, MaxZoom);
}

void MinimapManager::OnFrame() {
  if (!UpdatingEnabled) return;
  // A waiting time, not a rate: 0 runs the pass each frame. With 0.5 and frames of 0.2 the pass
  // runs on the third frame, at 0.6, and the surplus 0.1 is dropped.
  if (UpdateFrequency > 0) {
    LastUpdate += Time::DeltaTime();
    if (LastUpdate < UpdateFrequency) return;
    LastUpdate = 0;
  }
  UpdateMarkers();
}

void MinimapManager::UpdateMarkers() {
  GameObject* player = PlayerTransform.Get();
  TV_ERR_FAIL_COND_MSG(!player, "MinimapManager: no PlayerTransform to centre the markers on");
  const Vector3 p = player->GetTransform().Position();
  // World x and z become the map's x and y; height plays no part.
  const Vector2 centre(p.x, p.z);
  MinimapCamera* cam = MinimapCamera::Instance;
  // Without a camera, or with its turning switched off, c and s stay 1 and 0 and the offsets keep
  // the world's axes.
  const bool rotate = cam && cam->DoRotate;
  float c = 1, s = 0;
  if (rotate) {
    const float a = cam->GetTransform().EulerAngles().y * 0.017453292f;
    c = std::cos(a);
    s = std::sin(a);
  }
  // The map's radius in world units: size 120 at zoom 2 covers 240. It is squared below so that
  // the range test needs no square root.
  const float r = MinimapSize * ZoomLevel;
  const float r2 = r * r;
  for (int t = 0; t < MarkerTypeCount && t < static_cast<int>(Markers.size()); ++t) {
    auto& list = Markers[static_cast<size_t>(t)].Data;
    for (size_t i = 0; i < list.size(); ++i)
      UpdateMarker(static_cast<MarkerType>(t), static_cast<int>(i), list[i], centre, r2, c, s, rotate);
  }
}

void MinimapManager::UpdateMarker(MarkerType type, int id, MarkerData& m, Vector2 centre, float r2, float c, float s,
                                  bool rotate) {
  m.Location.y = 0;
  if (m.State == MarkerStates::Disabled) return;
  const float dx = m.Location.x - centre.x, dz = m.Location.z - centre.y;
  const float d2 = dx * dx + dz * dz;
  const bool inside = d2 <= r2;
  if (!inside && !m.AlwaysVisible) {
    SetMarkerState(type, MarkerStates::Hidden, id, false);
    return;
  }
  SetMarkerState(type, MarkerStates::Visible, id, false);
  GameObject* icon = m.Obj.Get();
  TV_ERR_FAIL_COND_MSG(!icon, "MinimapManager: a marker lost its icon object");
  Vector2 offset;
  // A marker exactly at the centre has no direction, and normalising it would divide by zero.
  if (d2 > 0) {
    // World distance becomes map distance. At size 120 and zoom 2, a marker 100 away lands at 50;
    // one 480 away is cut to the radius of 240 and lands at 120, on the rim. The rim is
    // MinimapSize at any zoom.
    const float len = std::sqrt(inside ? d2 : r2) / ZoomLevel;
    const float inv = 1.0f / std::sqrt(d2);
    offset = {dx * inv * len, dz * inv * len};
  }
  // Turns the offset by the camera's yaw so that what lies ahead comes out on top: at a yaw of 90,
  // (100, 0) becomes (0, 100).
  if (rotate) offset = {c * offset.x - s * offset.y, s * offset.x + c * offset.y};
  Transform& tr = icon->GetTransform();
  const Vector3 pos(offset.x, offset.y, 0);
  if (tr.LocalPosition() != pos) {
    tr.SetLocalPosition(pos);
    ++WidgetWrites;
  }
  WriteLook(m, inside);
  // This has to follow the position write above, since TurnAway works from where the icon now
  // stands.
  if ((m.RotateAway && inside) || (m.RotateAwayOffScreen && !inside)) TurnAway(m);
}

void MinimapManager::WriteLook(MarkerData& m, bool inside) {
  if (tv::Sprite* sprite = m.CachedSprite.Get()) {
    // Taken from the record on each pass, so a marker crossing the rim swaps between its two
    // sprites without a setter call.
    const auto which = static_cast<size_t>(inside ? m.Sprite : m.OffScreenSprite);
    // A bad value keeps the icon it has; said once.
    TV_ERR_FAIL_COND_MSG(which >= MarkerSpriteNames.size(),
                         "MinimapManager: a marker's sprite is not in MarkerSpriteNames");
    const std::string& name = MarkerSpriteNames[which];
    if (sprite->SpriteName() != name) {
      sprite->SetSpriteName(name);
      ++WidgetWrites;
    }
    if (sprite->GetColor() != m.Color) {
      sprite->SetColor(m.Color);
      ++WidgetWrites;
    }
  }
  Transform& tr = m.Obj.Get()->GetTransform();
  // Icons shrink only a little as the map zooms out: up to zoom 1 they keep their full scale, and
  // from 1.25 on they stay at 0.8 of it.
  const Vector3 scale = m.Scale / Mathf::Clamp(ZoomLevel, 1.0f, 1.25f);
  if (tr.LocalScale() != scale) {
    tr.SetLocalScale(scale);
    ++WidgetWrites;
  }
}

// Points the icon's up away from the centre. The look-at straight along the map's up axis (a
// marker dead ahead or behind) is the shortest arc, pitch +90 or -90, so the roll reads 0 or 180
// there like its neighbours.
void MinimapManager::TurnAway(MarkerData& m) {
  GameObject* container = MinimapContainer.Get();
  TV_ERR_FAIL_COND_MSG(!container, "MinimapManager: no MinimapContainer to turn the markers away from");
  Transform& tr = m.Obj.Get()->GetTransform();
  // The look-at, worked out without writing the transform in between.
  const Vector3 d = container->GetTransform().Position() - tr.Position();
  if (d.SqrMagnitude() < 1e-12f) return;  // at the centre a look-at keeps the rotation it had
  Quaternion look = Quaternion::LookRotation(d);
  // The result is written as a local rotation, so the world-space look is first brought into the
  // parent's frame.
  if (const Transform* parent = tr.Parent()) look = Quaternion::Inverse(parent->Rotation()) * look;
  const Vector3 e = look.EulerAngles();
  // Folds an angle such as 315 to -45. Unfolded, a marker at the lower left would get a roll of
  // 225 where 135 points away from the centre.
  float x = e.x;
  while (x >= 180) x -= 360;
  // The look's yaw tells the sides apart. A marker to the right looks back at yaw 270 with pitch 0
  // and gets -90; one to the left has yaw 90 and gets 90; one at the upper right has pitch 45 and
  // gets -45.
  const float roll = e.y > 180 ? x - 90 : std::fabs(x - 90);
  const Quaternion after = Quaternion::Euler(0, 0, roll);
  if (after == tr.LocalRotation()) return;
  tr.SetLocalRotation(after);
  ++WidgetWrites;
}

}  // namespace tv
