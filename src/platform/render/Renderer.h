#pragma once
#include <memory>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace tv {

// Something drawn with materials. Enabled() is the renderer's own switch; IsVisible() tells
// whether any active camera saw it in the last rendered frame.
class Renderer : public Component {
 public:
  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }
  // The first material; setting it keeps any further ones.
  std::shared_ptr<Material> SharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its first material, made on first use (changes reach no other
  // renderer).
  std::shared_ptr<Material> GetMaterial();

  bool IsVisible() const { return visible_; }
  // Drawn into the sun's shadow map (the flown aircraft); the shadow falls on everything else.
  bool CastsShadow = false;
  // World-space bounds of what is drawn.
  virtual Bounds WorldBounds() const = 0;
  // Nothing to draw (no mesh, no particles): culling skips it.
  virtual bool IsEmpty() const { return false; }

  // Written by the render system.
  void SetVisibleThisFrame(bool v) { visible_ = v; }

 protected:
  std::vector<std::shared_ptr<Material>> materials_;

 private:
  bool visible_ = false;
  bool ownsInstance_ = false;
};

}  // namespace tv
