#pragma once
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/CallbackList.h"

namespace tv {

// Lays its children out in a grid: Columns per row (0: one row), cells as wide as the widest
// child of their column and as tall as the tallest of their row, Padding around each cell,
// rows going down (or up) from the table's origin. Each child's widgets (its whole subtree)
// give its size. Repositions when asked, and in the next layout after it becomes active.
class Table : public Component {
 public:
  enum class Direction { Down, Up };
  enum class Sorting { None, Alphabetic };

  int Columns = 0;
  Direction RowDirection = Direction::Down;
  Sorting ChildSorting = Sorting::None;
  Vector2 Padding;
  bool HideInactive = true;
  bool RepositionOnEnable = true;
  bool RepositionNow = false;  // picked up by the next layout
  CallbackList<> OnReposition;

  void Reposition();
  // The children the table places, in order.
  std::vector<Transform*> GetChildList() const;

 protected:
  void OnActivate() override {
    if (RepositionOnEnable) RepositionNow = true;
  }
};

}  // namespace tv
