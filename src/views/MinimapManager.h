#pragma once
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Sprite;

// The minimap's markers: one list per kind, a marker's ID being its place in its list. The
// flight moves its own marker and tells the map whom to follow; drawing comes later.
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

  void OnCreate() override;
  void OnDestroy() override;

  int CreateMarker(MarkerType Type, bool AlwaysVisible, bool RotateAway, bool RotateAwayOffScreen, MarkerStates State,
                   MarkerSprites Sprite, MarkerSprites OffScreenSprite, const Vector3& Location, const Vector3& Scale,
                   const tv::Color& Color);
  int CreateMarker(MarkerType Type, const Vector3& Location);
  void ClearMarkers(MarkerType Type);
  void ClearAllMarkers();
  void SetMarkerState(MarkerType Type, MarkerStates State, int ID, bool Force);
  void SetMarkerLocation(MarkerType Type, int ID, const Vector3& Location);
  void SetMarkerColor(MarkerType Type, int ID, const tv::Color& Color);
  void SetMarkerAlwaysVisible(MarkerType Type, int ID, bool AlwaysVisible);
  int MarkerCount(MarkerType Type) const;
  // The marker, or null for an ID that is not in the list.
  const MarkerData* GetMarker(MarkerType Type, int ID) const;

 private:
  MarkerData* Find(MarkerType Type, int ID);
};

}  // namespace tv
