#pragma once
#include "platform/scene/Scene.h"

namespace tv {

// Builds a template under a UI parent the way lists and markers need it: the new object keeps
// no pose of its own (local position zero, no rotation, scale one) and takes the parent's
// layer throughout. Null (logged) when the template builds nothing.
GameObject* AddChild(GameObject& parent, const TemplateBuilder& build);

}  // namespace tv
