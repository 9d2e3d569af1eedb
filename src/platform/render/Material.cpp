/*
 * Stores shader properties in maps by name, where setters create entries and raise the version,
 * and getters return a default without creating anything. Changing the public RenderQueue field
 * does not raise the version.
 */
#include "platform/render/Material.h"

namespace tv {

Material::Material(std::string shaderName) : shader_(std::move(shaderName)) {}

void Material::SetShaderName(std::string name) {
  shader_ = std::move(name);
  ++version_;
}

void Material::SetColor(const std::string& name, const Color& c) {
  colors_[name] = c;
  ++version_;
}
Color Material::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color::White() : it->second;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
  // Only the texture of the slot changes: an offset or scale set earlier stays, and a new slot
  // starts at offset 0 and scale 1.
  textures_[name].Tex = std::move(t);
  ++version_;
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.Tex;
}

void Material::SetTextureOffset(const std::string& name, const Vector2& offset) {
  textures_[name].Offset = offset;
  ++version_;
}
Vector2 Material::GetTextureOffset(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2{0, 0} : it->second.Offset;
}
void Material::SetTextureScale(const std::string& name, const Vector2& scale) {
  textures_[name].Scale = scale;
  ++version_;
}
Vector2 Material::GetTextureScale(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2{1, 1} : it->second.Scale;
}

void Material::SetFloat(const std::string& name, float v) {
  floats_[name] = v;
  ++version_;
}
float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Material::HasProperty(const std::string& name) const {
  // A name counts once its slot exists, so setting just a texture offset makes this true while
  // GetTexture still returns null.
  return colors_.count(name) || textures_.count(name) || floats_.count(name);
}

int Material::EffectiveRenderQueue() const {
  // An explicit queue wins, 0 included. Otherwise the sky gets 1000, ahead of opaque 2000, and
  // "Particles/" is matched as a prefix.
  if (RenderQueue >= 0) return RenderQueue;
  if (shader_ == Shaders::Skybox) return 1000;
  if (shader_.rfind("Particles/", 0) == 0 || shader_ == Shaders::Flare) return 3000;
  return 2000;
}

}  // namespace tv
