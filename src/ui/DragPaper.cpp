/*
 * Scrolls a paper texture and moves its contents by a matching distance, 850 units for each 1.0 of
 * texture offset. OnDrag and ScrollBackToDefault both change the two together, which keeps the
 * contents aligned with the paper.
 */
#include "ui/DragPaper.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/TextureWidget.h"

namespace tv {

void DragPaper::OnCreate() {
  Instance = this;
  if (!PaperSprite) PaperSprite = GetGameObject().GetComponent<TextureWidget>();
  if (!PaperSprite) {
    Log::Error("You did not define a paper sprite!");
    GetGameObject().GetScene().Destroy(this);
  }
}

void DragPaper::OnDrag(float d) {
  TextureWidget* paper = PaperSprite.Get();
  if (!paper) return;
  TextureWidget::UvRect uv = paper->GetUvRect();
  const float y = uv.Y - d * ScrollSpeedMod;
  // A step that would leave the range is dropped whole, not clamped, so the contents never move
  // without the texture.
  if (y < -7.3f || y > 0) return;
  uv.Y = y;
  paper->SetUvRect(uv);
  if (GameObject* contents = PaperContents.Get()) {
    Transform& t = contents->GetTransform();
    t.SetLocalPosition(t.LocalPosition() + Vector3(0, d * 850 * ScrollSpeedMod, 0));
  }
}

bool DragPaper::ScrollBackToDefault() {
  TextureWidget* paper = PaperSprite.Get();
  if (!paper) return true;
  TextureWidget::UvRect uv = paper->GetUvRect();
  uv.Y += 30 * ScrollSpeedMod;
  GameObject* contents = PaperContents.Get();
  // At the default speed a step is 0.15, so from -7.3 the 49th call passes 0 and resets both
  // exactly.
  if (uv.Y < -7.3f || uv.Y > 0) {
    paper->SetUvRect({0, 0, 1, 1});
    if (contents) contents->GetTransform().SetLocalPosition({});
    return true;
  }
  paper->SetUvRect(uv);
  if (contents) {
    Transform& t = contents->GetTransform();
    t.SetLocalPosition(t.LocalPosition() - Vector3(0, 30 * 850 * ScrollSpeedMod, 0));
  }
  return false;
}

}  // namespace tv
