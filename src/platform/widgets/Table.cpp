/*
 * Places children in a grid in three passes: measure each child in the table's space, take the
 * largest width per column and height per row, then shift the children into their cells. Listeners
 * are told at the end, even when there is nothing to place.
 */
#include "platform/widgets/Table.h"

#include <algorithm>

#include "platform/widgets/Widget.h"

namespace tv {

std::vector<Transform*> Table::GetChildList() const {
  std::vector<Transform*> out;
  for (Transform* ch : GetTransform().Children())
    if (!HideInactive || ch->GetGameObject().ActiveSelf()) out.push_back(ch);
  // A stable sort keeps children with equal names in their hierarchy order.
  if (ChildSorting == Sorting::Alphabetic)
    std::stable_sort(out.begin(), out.end(),
                     [](Transform* a, Transform* b) { return a->GetGameObject().Name() < b->GetGameObject().Name(); });
  return out;
}

void Table::Reposition() {
  RepositionNow = false;
  const Transform* space = &GetTransform();
  std::vector<Transform*> kids = GetChildList();
  if (kids.empty()) {
    OnReposition.Invoke();
    return;
  }
  // Each child's extent in the table's space.
  std::vector<UiRect> bounds;
  for (Transform* ch : kids) {
    UiRect b = UiRect::Nothing();
    bool any = false;
    for (Widget* w : ch->GetGameObject().GetComponentsInChildren<Widget>(!HideInactive)) {
      if (w->Width() <= 0 && w->Height() <= 0) continue;
      b.Encapsulate(w->RectIn(space));
      any = true;
    }
    if (!any) {
      // A child without sized widgets counts as a point at its own position, so it still takes a
      // cell.
      Vector3 p = ch->LocalPosition();
      b = {p.x, p.y, p.x, p.y};
    }
    bounds.push_back(b);
  }
  const size_t cols = Columns > 0 ? static_cast<size_t>(Columns) : kids.size();
  // Rounds up: 7 children in 3 columns need 3 rows.
  const size_t rows = (kids.size() + cols - 1) / cols;
  std::vector<float> colW(cols, 0), rowH(rows, 0);
  for (size_t i = 0; i < kids.size(); ++i) {
    colW[i % cols] = std::max(colW[i % cols], bounds[i].Width());
    rowH[i / cols] = std::max(rowH[i / cols], bounds[i].Height());
  }
  std::vector<float> colX(cols, 0), rowY(rows, 0);
  // Padding counts on both sides of a cell: after a column 50 wide with padding 5, the next cell
  // starts at 60 and its content at 65.
  for (size_t c = 1; c < cols; ++c) colX[c] = colX[c - 1] + colW[c - 1] + Padding.x * 2;
  for (size_t r = 1; r < rows; ++r) rowY[r] = rowY[r - 1] + rowH[r - 1] + Padding.y * 2;
  for (size_t i = 0; i < kids.size(); ++i) {
    size_t c = i % cols, r = i / cols;
    float left = colX[c] + Padding.x;
    Vector3 p = kids[i]->LocalPosition();
    // Moves by the difference, since a child's position need not be its left edge.
    p.x += left - bounds[i].Left;
    if (RowDirection == Direction::Down)
      p.y += (-rowY[r] - Padding.y) - bounds[i].Top;
    else
      p.y += (rowY[r] + Padding.y) - bounds[i].Bottom;
    kids[i]->SetLocalPosition(p);
  }
  OnReposition.Invoke();
}

}  // namespace tv
