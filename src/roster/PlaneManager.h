#pragma once
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Task.h"
#include "roster/data/PlaneInternalData.h"

namespace tv {

class AutoScrollUntilTouched;
class Camera;
class CenterOnChild;
class PlaneSelectIconDataHandler;
class RightPlaneInfoHandler;
class Table;

// The aircraft roster: which missions allow which aircraft, prices, purchase, grants and the
// aircraft being flown.
class PlaneManager : public Component {
 public:
  static inline PlaneManager* Instance = nullptr;
  std::vector<PlaneInternalData> Planes;
  int TotalPlanes = 0;
  int CurrentPlane = -1;
  int SelectedPlaneID = -1;
  bool DebugAllPlanesFree = false;
  // The display model of each aircraft on the stage (filled by the scene; may be empty).
  std::vector<Ref<GameObject>> PlaneSelectModels;
  std::vector<Vector3> OriginalPos;
  std::vector<Quaternion> OriginalRot;
  // The plane select screen's icon row and information panel (each may be missing).
  Ref<GameObject> PlaneSelectIconContainer;
  // Builds one icon; the icon carries a PlaneSelectIconDataHandler.
  TemplateBuilder PlaneSelectIconTemplate;
  std::vector<Ref<GameObject>> GeneratedPlaneIcons;
  Ref<RightPlaneInfoHandler> PlaneSelectRightInfo;
  Ref<AutoScrollUntilTouched> AutoScroller;
  Ref<CenterOnChild> PlaneSelectCenterOnChild;
  Ref<Table> PlaneSelectUITable;
  Ref<Camera> PlaneReflectionCamera;

  void OnCreate() override;
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void Init();
  void OnEnterPlaneSelection();
  void GeneratePlaneList();
  void UpdatePlaneList();
  void CalculatePlaneIconInfo(int PlaneID, GameObject* Icon);
  void MarkSelectedPlane(int PlaneID);
  void FinishedInitialCentering();
  // The price the information panel shows: discounted only while the discount still runs.
  int ShownPrice(int ID) const;
  bool IsPlaneUsable(int LevelID, int PlaneID) const;
  int GetFirstUsablePlane(int LevelID) const;
  bool CanAffordAnyUsablePlanes(int LevelID);
  bool DoesOwnPlane(int ID) const;
  bool HasCompletedTraining(int ID) const;
  bool IsRequiredPlaneLevel(int ID) const;
  bool IsPlaneRewardedOnly(int ID) const;
  int CurrentPrice(int ID) const;
  bool CanAffordPlanePrice(int ID);
  bool CanPurchasePlane(int ID, bool ShowMessage);
  bool PurchasePlane(int ID);
  bool SilentPurchaseMarkUsedPlane(int ID);
  const PlaneInternalData* GetPlaneData(int ID) const;
  void SelectPlane(int PlaneID, bool ManualSelection);
  void HideAllPlaneSelectPlanes();
  void ResetPlanePositions();

 private:
  PlaneSelectIconDataHandler* Icon(int ID) const;
  Task CenterAgainAtEndOfFrame(int PlaneID);
  Task ReflectOneFrame();
  bool ValidId(int ID) const { return ID >= 0 && ID < TotalPlanes && ID < static_cast<int>(Planes.size()); }
};

}  // namespace tv
