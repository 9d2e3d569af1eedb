#include "views/MinimapManager.h"

#include "platform/scene/Scene.h"

namespace tv {

void MinimapManager::OnCreate() {
  Instance = this;
  Markers.assign(MarkerTypeCount, MarkerStorage{});
}

void MinimapManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

MinimapManager::MarkerData* MinimapManager::Find(MarkerType type, int id) {
  const size_t t = static_cast<size_t>(type);
  if (t >= Markers.size() || id < 0 || id >= static_cast<int>(Markers[t].Data.size())) return nullptr;
  return &Markers[t].Data[static_cast<size_t>(id)];
}

const MinimapManager::MarkerData* MinimapManager::GetMarker(MarkerType type, int id) const {
  return const_cast<MinimapManager*>(this)->Find(type, id);
}

int MinimapManager::MarkerCount(MarkerType type) const {
  const size_t t = static_cast<size_t>(type);
  return t < Markers.size() ? static_cast<int>(Markers[t].Data.size()) : 0;
}

int MinimapManager::CreateMarker(MarkerType type, bool alwaysVisible, bool rotateAway, bool rotateAwayOffScreen,
                                 MarkerStates state, MarkerSprites sprite, MarkerSprites offScreenSprite,
                                 const Vector3& location, const Vector3& scale, const tv::Color& color) {
  const size_t t = static_cast<size_t>(type);
  if (Markers.size() < MarkerTypeCount) Markers.resize(MarkerTypeCount);
  MarkerData m;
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
  SetMarkerState(type, state, id, true);
  return id;
}

int MinimapManager::CreateMarker(MarkerType type, const Vector3& location) {
  return CreateMarker(type, false, false, false, MarkerStates::Hidden, MarkerSprites::Default,
                      MarkerSprites::DefaultOffScreen, location, {1, 1, 1}, tv::Color::White());
}

void MinimapManager::ClearMarkers(MarkerType type) {
  const size_t t = static_cast<size_t>(type);
  if (t >= Markers.size()) return;
  for (MarkerData& m : Markers[t].Data)
    if (GameObject* o = m.Obj.Get()) GetScene().Destroy(o);
  Markers[t].Data.clear();
}

void MinimapManager::ClearAllMarkers() {
  for (int t = 0; t < MarkerTypeCount; ++t) ClearMarkers(static_cast<MarkerType>(t));
}

void MinimapManager::SetMarkerState(MarkerType type, MarkerStates state, int id, bool force) {
  MarkerData* m = Find(type, id);
  if (!m || (m->State == state && !force)) return;
  m->State = state;
  if (GameObject* o = m->Obj.Get()) o->SetActive(state == MarkerStates::Visible);
}

void MinimapManager::SetMarkerLocation(MarkerType type, int id, const Vector3& location) {
  if (MarkerData* m = Find(type, id)) m->Location = location;
}

void MinimapManager::SetMarkerColor(MarkerType type, int id, const tv::Color& color) {
  if (MarkerData* m = Find(type, id)) m->Color = color;
}

void MinimapManager::SetMarkerAlwaysVisible(MarkerType type, int id, bool alwaysVisible) {
  if (MarkerData* m = Find(type, id)) m->AlwaysVisible = alwaysVisible;
}

}  // namespace tv
