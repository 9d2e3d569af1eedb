#pragma once
#include "platform/core/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/CallbackList.h"

namespace tv {

class ScrollView;

// Centres the scroll view above it on one of this object's children. While enabled, a drag
// that ends recentres on the nearest child; Recenter and CenterOn work either way. The spring
// strength Mathf::MaxValue (3.4028235e38) jumps at once. OnFinished runs in the UI update after
// the content arrives, so a callback added right after CenterOn still hears about it.
class CenterOnChild : public Component {
 public:
  float SpringStrength = 8;
  CallbackList<> OnFinished;

  void Recenter();
  void CenterOn(Transform* target);
  GameObject* CenteredObject() const { return centered_.Get(); }
  ScrollView* GetScrollView() const;
  // The active child nearest to the view's centre.
  Transform* NearestChild() const;

 private:
  Ref<GameObject> centered_;
};

}  // namespace tv
