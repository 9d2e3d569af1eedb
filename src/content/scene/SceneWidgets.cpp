#include "content/scene/SceneWidgets.h"

#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

namespace tv {

Sprite* AddSprite(Scene& s, Transform* parent, const std::string& name, const std::string& sprite, Vector2 size,
                  Vector3 pos, int depth, Color color) {
  auto* sp = AddWidget<Sprite>(s, parent, name, size, pos, depth, color);
  sp->SetSpriteName(sprite);
  if (sprite == "panel" || sprite == "button" || sprite.rfind("DarkButton2", 0) == 0) sp->SetType(Sprite::Type::Sliced);
  return sp;
}

Label* AddLabel(Scene& s, Transform* parent, const std::string& name, const std::string& text, int size, Vector3 pos,
                int depth, Color color) {
  GameObject* o = s.CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(pos);
  auto* l = o->AddComponent<Label>();
  l->SetFontSize(size);
  l->SetDepth(depth);
  l->SetColor(color);
  l->SetText(text);
  return l;
}

GameObject* HiddenObject(Scene& s, Transform* parent, const std::string& name) {
  GameObject* o = s.CreateObject(name, parent);
  o->SetActive(false);
  return o;
}

}  // namespace tv
