#pragma once
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/tasks/Task.h"

namespace tv {

class CenterOnChild;
class Label;
class ProgressBar;
class TweenPosition;
class Widget;

// The level select screen: pages of level icons scrolling sideways, a page indicator and the
// previous / next page buttons. Opening the screen jumps to the page the player left it on.
class LevelSelectScreenManager : public Component {
 public:
  static inline LevelSelectScreenManager* Instance = nullptr;
  Ref<TweenPosition> CurrentIndicatorTweener;
  std::vector<Ref<Widget>> IndicatorPositions;  // one dot per page
  std::vector<Ref<GameObject>> PageTransforms;  // registered by each page when it is filled
  Ref<ProgressBar> PanelScrollProgress;         // horizontal scroll position, 0..1
  Ref<CenterOnChild> PanelScrollCenter;
  Ref<GameObject> PreviousPageButton, NextPageButton;
  Ref<Label> PreviousPageButtonLabel, NextPageButtonLabel;
  Ref<GameObject> MenuTopBarTransform;
  int SetPageID = -1;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  // The pages move only when the panel scrolls: the first look at the scroll position comes at
  // the end of the frame the screen opened in.
  void OnActivate() override;

  void NextPage();
  void PrevPage();
  void ScreenScrollMoved();
  void SetCurrentPage(int PageID);
  void MoveToPage(int PageID);
  std::string GetPageName(int PageID) const;
  std::string GetPageName() const { return GetPageName(SetPageID); }
  int GetCurrentPage() const { return SetPageID; }
  void RegisterPage(Transform* page);

 private:
  Task FirstScrollLook();
  void CenterOn(int PageID);
  void UpdatePageButtons(int PageID);
};

}  // namespace tv
