/*
 * Maps points between world, viewport and pixels, and decides which bounds a camera draws. The
 * viewport rectangle gives the pixel size, which sets the aspect ratio, which shapes the
 * projection; projection and view together give the frustum used for culling. Matrices are
 * computed from the current fields and transform on each call, so there is no cache to refresh
 * after a change.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/app/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"

namespace tv {

// A point is inside the clip volume when -w <= x <= w, and likewise for y and z. Each half becomes
// a plane: x + w >= 0 is row 3 plus row 0. The planes are not normalised, so only the sign of a
// plane test has meaning, not its size as a distance.
ViewFrustum ViewFrustum::FromMatrix(const Matrix4x4& m) {
  auto row = [&](int r) { return Vector4(m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]); };
  auto add = [](Vector4 a, Vector4 b, float s) {
    return Vector4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w);
  };
  Vector4 r3 = row(3);
  ViewFrustum f;
  f.Planes = {add(r3, row(0), 1),  add(r3, row(0), -1), add(r3, row(1), 1),
              add(r3, row(1), -1), add(r3, row(2), 1),  add(r3, row(2), -1)};
  return f;
}

// Rejects a box only when it lies wholly behind one plane, so a box just outside a frustum corner
// may still pass. For plane (1, 0, 0, 5) and extent 2, a centre at x = -6 gives -4 + 5 = 1 and
// passes; x = -8 gives -1 and fails.
bool ViewFrustum::Intersects(const Bounds& b) const {
  for (const Vector4& p : Planes) {
    // The box corner farthest along the plane normal.
    Vector3 v{b.Center.x + (p.x >= 0 ? b.Extents.x : -b.Extents.x),
              b.Center.y + (p.y >= 0 ? b.Extents.y : -b.Extents.y),
              b.Center.z + (p.z >= 0 ? b.Extents.z : -b.Extents.z)};
    if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
  }
  return true;
}

int Camera::TargetWidth() const { return TargetTexture ? TargetTexture->Width() : Screen::Width(); }
int Camera::TargetHeight() const { return TargetTexture ? TargetTexture->Height() : Screen::Height(); }

namespace {
float Clamp01(float v) { return std::isfinite(v) ? Mathf::Clamp01(v) : 0.0f; }
}  // namespace

int Camera::PixelX() const { return static_cast<int>(std::lround(Clamp01(Rect.x) * TargetWidth())); }
int Camera::PixelY() const { return static_cast<int>(std::lround(Clamp01(Rect.y) * TargetHeight())); }
int Camera::PixelWidth() const {
  // Clamps both edges, not the width, so the part off the target is cut away: x 0.75 with width
  // 0.5 leaves 0.25, or 200 of 800 pixels.
  float x0 = Clamp01(Rect.x), x1 = Clamp01(Rect.x + Rect.width);
  return std::max(1, static_cast<int>(std::lround((x1 - x0) * TargetWidth())));
}
int Camera::PixelHeight() const {
  float y0 = Clamp01(Rect.y), y1 = Clamp01(Rect.y + Rect.height);
  // At least one pixel, which keeps Aspect() from dividing by zero.
  return std::max(1, static_cast<int>(std::lround((y1 - y0) * TargetHeight())));
}
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  // Scale never distorts the view.
  return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::ViewMatrix() const { return Matrix4x4::Scale({1, 1, -1}) * WorldToCameraMatrix(); }

Matrix4x4 Camera::ProjectionMatrix() const {
  float n = std::max(NearClipPlane, 1e-4f);
  // Keeps far beyond near, as equal planes would make the depth range zero.
  float f = std::max(FarClipPlane, n * 1.001f);
  if (Orthographic) {
    float h = OrthographicSize, w = h * Aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, n, f);
  }
  return Matrix4x4::Perspective(Mathf::Clamp(FieldOfView, 0.01f, 179.0f), Aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 c = WorldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 clip = ProjectionMatrix() * Vector4(c.x, c.y, -c.z, 1.0f);
  float w = clip.w;
  // A point level with the camera has w near 0; a tiny value of the same sign avoids the division
  // by zero.
  if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {PixelX() + v.x * PixelWidth(), PixelY() + v.y * PixelHeight(), v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  float nx = (s.x - PixelX()) / PixelWidth() * 2.0f - 1.0f;
  float ny = (s.y - PixelY()) / PixelHeight() * 2.0f - 1.0f;
  Vector3 local;
  if (Orthographic) {
    local = {nx * OrthographicSize * Aspect(), ny * OrthographicSize, s.z};
  } else {
    float t = std::tan(FieldOfView * Mathf::Deg2Rad * 0.5f);
    // At depth z the half height is z times the tangent of half the field of view: for 60 degrees
    // and z = 10 the top edge is about 5.77 up.
    local = {nx * t * Aspect() * s.z, ny * t * s.z, s.z};
  }
  const Transform& tr = GetTransform();
  return tr.Position() + tr.Rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vector3& s) const {
  Vector3 nearPoint = ScreenToWorldPoint({s.x, s.y, NearClipPlane});
  // Orthographic rays are all parallel; in perspective, two points one unit of depth apart give
  // the direction.
  if (Orthographic) return Ray(nearPoint, GetTransform().Forward());
  Vector3 farPoint = ScreenToWorldPoint({s.x, s.y, NearClipPlane + 1.0f});
  return Ray(nearPoint, farPoint - nearPoint);
}

float Camera::LayerCullDistance(int layer) const {
  if (layer < 0 || layer >= Layers::Count) return FarClipPlane;
  float d = LayerCullDistances[static_cast<size_t>(layer)];
  // Zero, negative and NaN all fall back to the far plane. Otherwise 200 at a scale of 0.5 gives
  // 100, and a result past the far plane is cut to it.
  if (!(d > 0)) return FarClipPlane;
  return std::min(d * QualitySettings::Current().DrawDistanceScale, FarClipPlane);
}

bool Camera::Sees(const Bounds& b, int layer, bool ignoreDistance) const {
  // Builds the frustum anew on each call; when testing many bounds, compute it once and use the
  // other overload.
  return Sees(b, layer, ignoreDistance, Frustum());
}

bool Camera::Sees(const Bounds& b, int layer, bool ignoreDistance, const ViewFrustum& frustum) const {
  // The mask comes first, so it also applies to sky domes.
  if ((CullingMask & Layers::Mask(layer)) == 0) return false;
  // A sky dome surrounds the camera: it is drawn at infinity whatever its size.
  if (ignoreDistance) return true;
  Vector3 pos = GetTransform().Position();
  float d = Vector3::Distance(b.ClosestPoint(pos), pos);
  if (d > LayerCullDistance(layer)) return false;
  return frustum.Intersects(b);
}

bool Camera::RenderToCubemap(std::shared_ptr<Cubemap> target) {
  Engine* e = Engine::CurrentOrNull();
  RenderSystem* rs = e ? e->GetSystem<RenderSystem>() : nullptr;
  if (!rs || !target) return false;
  // Only hands over the request; the faces are not drawn yet when this returns.
  rs->RequestCubemap(*this, std::move(target));
  return true;
}

Camera* Camera::Main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  // Searches the scene on every call, so keep the result when it is needed repeatedly.
  for (Camera* c : e->GetScene().FindComponents<Camera>())
    if (c->GetGameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

}  // namespace tv
