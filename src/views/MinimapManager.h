#pragma once
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tv {

class Sprite;

// The round minimap's markers: one list per kind, a marker's ID being its place in its list.
// Each update places the icons of the markers within the map's radius at their scaled offsets
// from the aircraft and pins the always-visible ones beyond it to the rim.
class MinimapManager : public Component {
 public:
  enum class MarkerType { Waypoint = 0, Collectable = 1, LandingZone = 2, SelfMarker = 3 };
  static constexpr int MarkerTypeCount = 4;
  enum class MarkerSprites {
    Default = 0,
    DefaultOffScreen = 1,
    Waypoint = 2,
    Collectable = 3,
    LandingZone = 4,
    SelfMarker = 5,
    GoldRing = 6
  };
  enum class MarkerStates { Hidden = 0, Visible = 1, Disabled = 2 };

  struct MarkerData {
    Ref<GameObject> Obj;
    Vector3 Location;
    Vector3 Scale{1, 1, 1};
    tv::Color Color;
    bool RotateAway = false;
    bool RotateAwayOffScreen = false;
    bool AlwaysVisible = false;
    MarkerStates State = MarkerStates::Hidden;
    MarkerSprites OffScreenSprite = MarkerSprites::DefaultOffScreen;
    MarkerSprites Sprite = MarkerSprites::Default;
    Ref<tv::Sprite> CachedSprite;
  };
  struct MarkerStorage {
    std::vector<MarkerData> Data;
  };

  static inline MinimapManager* Instance = nullptr;
  std::vector<MarkerStorage> Markers;
  std::vector<std::string> MarkerSpriteNames;
  // Built under MinimapContainer for every new marker; a sprite on its root (or made there).
  TemplateBuilder IconTemplate;
  Ref<GameObject> MinimapContainer;
  float MinimapSize = 120;
  float ZoomLevel = 1;
  float MaxZoom = 5;
  float MinZoom = 0.5f;
  float UpdateFrequency = 0;
  float LastUpdate = 0;
  bool UpdatingEnabled = false;
  // The aircraft at the minimap's centre.
  Ref<GameObject> PlayerTransform;
  // Writes to icon widgets and transforms so far (an unchanged map writes none).
  long WidgetWrites = 0;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

  int CreateMarker(MarkerType Type, bool AlwaysVisible, bool RotateAway, bool RotateAwayOffScreen, MarkerStates State,
                   MarkerSprites Sprite, MarkerSprites OffScreenSprite, const Vector3& Location, const Vector3& Scale,
                   const tv::Color& Color);
  int CreateMarker(MarkerType Type, const Vector3& Location);
  int CreateMarker(MarkerType Type, bool AlwaysVisible, bool RotateAway, const Vector3& Location, const Vector3& Scale,
                   const tv::Color& Color);
  void CreateMarkerPool(MarkerType Type, int Amount, const std::vector<Vector3>* LocationData, MarkerSprites Sprite);
  void ClearMarkers(MarkerType Type);
  void ClearAllMarkers();
  void SetMarkerState(MarkerType Type, MarkerStates State, int ID, bool Force);
  void SetMarkerSprite(MarkerType Type, int ID, MarkerSprites Sprite);
  void SetMarkerOffScreenSprite(MarkerType Type, int ID, MarkerSprites OffScreenSprite);
  void SetMarkerLocation(MarkerType Type, int ID, const Vector3& Location);
  void SetMarkerScale(MarkerType Type, int ID, const Vector3& Scale);
  void SetMarkerColor(MarkerType Type, int ID, const tv::Color& Color);
  void SetMarkerRotateAway(MarkerType Type, int ID, bool RotateAway);
  void SetMarkerRotateAwayOffScreen(MarkerType Type, int ID, bool RotateAwayOffScreen);
  void SetMarkerAlwaysVisible(MarkerType Type, int ID, bool AlwaysVisible);
  // A step in or out; the level never leaves [MinZoom, MaxZoom].
  void ZoomIn(float Amount);
  void ZoomOut(float Amount);
  int MarkerCount(MarkerType Type) const;
  // The marker, or null for an ID that is not in the list.
  const MarkerData* GetMarker(MarkerType Type, int ID) const;

  // One pass over every marker (the frame hook runs it when it is due).
  void UpdateMarkers();

 private:
  MarkerData* Find(MarkerType Type, int ID);
  GameObject* MakeIcon();
  void UpdateMarker(MarkerType Type, int ID, MarkerData& m, Vector2 centre, float r2, float c, float s, bool rotate);
  void WriteLook(MarkerData& m, bool inside);
  void TurnAway(MarkerData& m);
};

}  // namespace tv
