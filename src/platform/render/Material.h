#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/render/Texture2D.h"

namespace tv {

// Shader names the GL backend knows. A material naming any other shader draws lit.
namespace Shaders {
inline constexpr const char* Lit = "Standard";
inline constexpr const char* Unlit = "Unlit/Texture";
// Unlit, brightness scaled by "_Lighting".
inline constexpr const char* UnlitFakeLighting = "Unlit/TextureFakeLighting";
// Sky dome: "_MainTex" blended into "_NextTex" by "_Blending", scaled by "_Lighting".
inline constexpr const char* Skybox = "Unlit/TextureFakeLightingSkybox";
// Lit road with a scrolling reflection texture "_BakedReflectionProbe" weighted by "_ReflectionAmount".
inline constexpr const char* Road = "Custom/Road";
// Lit terrain; "_OverlayTex" (alpha-weighted) is laid over "_MainTex".
inline constexpr const char* Terrain = "Custom/Terrain";
// Camera-facing particle quads, alpha blended or additive.
inline constexpr const char* Particles = "Particles/Alpha";
inline constexpr const char* ParticlesAdditive = "Particles/Additive";
// Trails: alpha blended ribbons tinted by "_Color".
inline constexpr const char* Trail = "Particles/Trail";
// Lens-flare sprites (additive).
inline constexpr const char* Flare = "FX/Flare";
}  // namespace Shaders

// A shader name plus named properties. Materials are shared by handle: every renderer holding
// the same std::shared_ptr sees every change. Missing properties read as their defaults
// (white, no texture, offset 0, scale 1, 0).
class Material {
 public:
  explicit Material(std::string shaderName = Shaders::Lit);
  Material(const Material& other) = default;  // an independent copy
  Material& operator=(const Material& other) = default;

  const std::string& ShaderName() const { return shader_; }
  void SetShaderName(std::string name);

  void SetColor(const std::string& name, const Color& c);
  Color GetColor(const std::string& name) const;
  void SetTexture(const std::string& name, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> GetTexture(const std::string& name) const;
  void SetTextureOffset(const std::string& name, const Vector2& offset);
  Vector2 GetTextureOffset(const std::string& name) const;
  void SetTextureScale(const std::string& name, const Vector2& scale);
  Vector2 GetTextureScale(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;
  bool HasProperty(const std::string& name) const;

  // "_Color" and "_MainTex" shorthands.
  Color GetMainColor() const { return GetColor("_Color"); }
  void SetMainColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
  Vector2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vector2& o) { SetTextureOffset("_MainTex", o); }

  // Draw order within a camera: below 2500 opaque, from 2500 transparent (back to front).
  // -1 takes the shader's default (2000 for opaque shaders, 3000 for particles and trails).
  int RenderQueue = -1;
  int EffectiveRenderQueue() const;
  bool IsTransparent() const { return EffectiveRenderQueue() >= 2500; }

  // Grows with every change (backends and tests can notice edits).
  uint64_t Version() const { return version_; }

 private:
  struct TexSlot {
    std::shared_ptr<Texture> Tex;
    Vector2 Offset{0, 0};
    Vector2 Scale{1, 1};
  };
  std::string shader_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, TexSlot, std::less<>> textures_;
  std::map<std::string, float, std::less<>> floats_;
  uint64_t version_ = 1;
};

}  // namespace tv
