/*
 * Instantiates a template under a UI parent and then normalises its parent, pose, scale and layer.
 */
#include "platform/widgets/UiHierarchy.h"

#include "platform/core/Log.h"

namespace tv {

GameObject* AddChild(GameObject& parent, const TemplateBuilder& build) {
  if (!build) {
    Log::Error("AddChild: empty template for parent \"" + parent.Name() + "\"");
    return nullptr;
  }
  GameObject* child = parent.GetScene().Instantiate(build, &parent.GetTransform());
  if (!child) {
    Log::Error("AddChild: the template built nothing under \"" + parent.Name() + "\"");
    return nullptr;
  }
  Transform& t = child->GetTransform();
  // Reparenting comes before the pose and scale are reset, because both are local values and must
  // be relative to the final parent.
  if (t.Parent() != &parent.GetTransform()) t.SetParent(&parent.GetTransform(), false);
  t.SetLocalPose(Vector3(), Quaternion::Identity());
  t.SetLocalScale(Vector3::One());
  child->SetLayerRecursively(parent.Layer());
  return child;
}

}  // namespace tv
