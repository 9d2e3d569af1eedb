#pragma once
#include <array>
#include <memory>

#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "platform/core/Matrix4x4.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"

namespace tv {

class RenderTexture;
class Cubemap;

// Six inward-facing planes (a, b, c, d): a point p is inside when a*x + b*y + c*z + d >= 0 for all.
struct ViewFrustum {
  std::array<Vector4, 6> Planes;
  static ViewFrustum FromMatrix(const Matrix4x4& viewProjection);
  bool Intersects(const Bounds& b) const;
};

// A camera renders while its object is active and the component is enabled, in order of Depth
// (lower first). Camera space is the game's: x right, y up, z forward.
class Camera : public Component {
 public:
  enum class ClearMode { Skybox, SolidColor, DepthOnly, Nothing };
  // Normalised viewport rectangle, origin bottom-left.
  struct ViewRect {
    float x = 0, y = 0, width = 1, height = 1;
  };

  float Depth = 0;
  uint32_t CullingMask = Layers::All;
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000.0f;
  // Per layer; 0 means the far clip applies. An object farther than its layer's distance
  // (measured to the nearest point of its bounds) is not drawn.
  std::array<float, Layers::Count> LayerCullDistances{};
  float FieldOfView = 60.0f;  // vertical, degrees
  bool Orthographic = false;
  float OrthographicSize = 5.0f;  // half the view height in world units
  ClearMode ClearFlags = ClearMode::SolidColor;
  Color BackgroundColor = Color(0.19f, 0.30f, 0.47f, 1.0f);
  ViewRect Rect;
  std::shared_ptr<RenderTexture> TargetTexture;
  // Image effects.
  bool GrayscaleEffect = false;
  bool NoiseEffect = false;
  float NoiseIntensity = 0.35f;

  // Size of what the camera draws into (its target texture, or the screen), in pixels.
  int TargetWidth() const;
  int TargetHeight() const;
  // The viewport in pixels, origin bottom-left.
  int PixelX() const;
  int PixelY() const;
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  // World to the game's camera space (x right, y up, z forward).
  Matrix4x4 WorldToCameraMatrix() const;
  // World to GL eye space: camera space with z negated, since GL looks down -z.
  Matrix4x4 ViewMatrix() const;
  Matrix4x4 ProjectionMatrix() const;
  Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }
  ViewFrustum Frustum() const { return ViewFrustum::FromMatrix(ViewProjectionMatrix()); }

  // Pixels from the bottom-left of the target; z is the distance in front of the camera
  // (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // Viewport coordinates 0..1 over the camera's rectangle; z as above.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // Inverse of WorldToScreenPoint: z is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // From the near plane through the pixel.
  Ray ScreenPointToRay(const Vector3& screen) const;

  // Whether bounds on a layer pass this camera's mask, per-layer distance and frustum tests.
  // ignoreDistance (sky domes) skips the distance limits and the frustum: the dome surrounds
  // the camera.
  // Whether the culling mask takes the layer at all.
  bool DrawsLayer(int layer) const { return (CullingMask & Layers::Mask(layer)) != 0; }
  bool Sees(const Bounds& worldBounds, int layer, bool ignoreDistance = false) const;
  bool Sees(const Bounds& worldBounds, int layer, bool ignoreDistance, const ViewFrustum& frustum) const;
  float LayerCullDistance(int layer) const;

  // Renders the surroundings from this camera's position into the six faces, once, in this
  // frame's render phase (with this camera's mask, clip planes and clear settings). False when
  // no render system runs.
  bool RenderToCubemap(std::shared_ptr<Cubemap> target);

  // The first active, enabled camera tagged "MainCamera" in the running engine's scene.
  static Camera* Main();

  // Frame number of the last frame this camera rendered (-1: never).
  int64_t LastRenderedFrame = -1;
};

}  // namespace tv
