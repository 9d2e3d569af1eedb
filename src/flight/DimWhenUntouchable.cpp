/*
 * Keeps a widget's alpha in step with whether its touch area is enabled, checked late in the
 * frame.
 */
#include "flight/DimWhenUntouchable.h"

#include "platform/core/Log.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/Widget.h"

namespace tv {

void DimWhenUntouchable::Watch(TouchArea* area, Widget* target) {
  area_ = area;
  target_ = target;
  fullAlpha_ = target ? target->Alpha() : 1.0f;
}

void DimWhenUntouchable::OnLateFrame() {
  const TouchArea* area = area_.Get();
  Widget* target = target_.Get();
  TV_ERR_FAIL_COND_MSG(!area || !target,
                       "DimWhenUntouchable on \"" + GetGameObject().Name() + "\": no touch area or widget to watch");
  // Scaling the stored full alpha keeps the dimming from compounding: 0.8 at DimAlpha 0.3 stays at
  // 0.24.
  target->SetAlpha((area->Enabled() ? 1.0f : DimAlpha) * fullAlpha_);
}

}  // namespace tv
