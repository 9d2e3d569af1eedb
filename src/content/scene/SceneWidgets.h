#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {

class Label;
class Sprite;

// Small helpers the scene recipes lay their screens out with.

// A widget of type W at a local position, with its size, drawing depth and colour.
template <class W>
W* AddWidget(Scene& s, Transform* parent, const std::string& name, Vector2 size, Vector3 pos, int depth,
             Color color = Color::White()) {
  GameObject* o = s.CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(pos);
  auto* w = o->AddComponent<W>();
  w->SetSize(size.x, size.y);
  w->SetDepth(depth);
  w->SetColor(color);
  return w;
}

// A sprite from the atlas; panels and buttons stretch by their borders.
Sprite* AddSprite(Scene& s, Transform* parent, const std::string& name, const std::string& sprite, Vector2 size,
                  Vector3 pos, int depth, Color color = Color::White());

Label* AddLabel(Scene& s, Transform* parent, const std::string& name, const std::string& text, int size, Vector3 pos,
                int depth, Color color = Color::White());

// An object that starts hidden (screens, popups).
GameObject* HiddenObject(Scene& s, Transform* parent, const std::string& name);

}  // namespace tv
