#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/render/Cubemap.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/InstancedRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PngFile.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"

namespace tv {

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}
RenderSystem::~RenderSystem() = default;

void RenderSystem::RefreshCaches(Scene& scene) {
  if (&scene == cachedScene_ && scene.StructureVersion() == cachedVersion_) return;
  cachedScene_ = &scene;
  cachedVersion_ = scene.StructureVersion();
  cameras_ = scene.FindComponents<Camera>(true);
  meshRenderers_ = scene.FindComponents<MeshRenderer>(true);
  instanced_ = scene.FindComponents<InstancedRenderer>(true);
  particles_ = scene.FindComponents<ParticleSystem>(true);
  trails_ = scene.FindComponents<TrailRenderer>(true);
  lights_ = scene.FindComponents<Light>(true);
  flareBatches_ = scene.FindComponents<FlareBatch>(true);
}

namespace {
bool IsSky(const Material* m) { return m && m->ShaderName() == Shaders::Skybox; }

// Sorts in place keeping equal elements in their order, without the scratch buffer a stable
// sort takes each call (the lists sorted this way are a handful long).
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i)
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Render queue, then distance (near first or far first), then the order collected: what a
// stable sort by the first two gives. A distance that is not a number sorts last.
void SortDrawItems(std::vector<DrawItem>& items, bool nearFirst) {
  auto key = [nearFirst](const DrawItem& d) {
    if (std::isnan(d.Distance)) return Mathf::Infinity;
    return nearFirst ? d.Distance : -d.Distance;
  };
  std::sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
    if (a.Queue != b.Queue) return a.Queue < b.Queue;
    float ka = key(a), kb = key(b);
    if (ka != kb) return ka < kb;
    return a.Order < b.Order;
  });
}
// Whether any of the box lies inside the sun's shadow box (clip space -1..1 on every axis). The
// map's projection is orthographic, so the box's centre and half-size map straight across.
bool ReachesShadowBox(const Matrix4x4& shadowViewProj, const Bounds& b) {
  const Matrix4x4& m = shadowViewProj;
  for (int r = 0; r < 3; ++r) {
    const float c = m.m[r][0] * b.Center.x + m.m[r][1] * b.Center.y + m.m[r][2] * b.Center.z + m.m[r][3];
    const float e =
        std::fabs(m.m[r][0]) * b.Extents.x + std::fabs(m.m[r][1]) * b.Extents.y + std::fabs(m.m[r][2]) * b.Extents.z;
    if (c - e >= 1 || c + e <= -1) return false;
  }
  return true;
}
}  // namespace

void RenderSystem::RequestCubemap(Camera& camera, std::shared_ptr<Cubemap> target) {
  cubeRequests_.push_back({Ref<Camera>(&camera), std::move(target)});
}

void RenderSystem::BuildView(Camera& cam, const LightingState& lighting, double realTime, CameraView& v,
                             const Quaternion* faceRotation) {
  SetViewPose(cam, v, faceRotation);
  v.Clear = cam.ClearFlags;
  v.Background = cam.BackgroundColor;
  v.Time = realTime;
  v.Lighting = lighting;
  const ViewFrustum frustum = ViewFrustum::FromMatrix(v.Projection * v.View);
  // The shadow's box first: the meshes collected next know whether they reach into it.
  if (!faceRotation && !v.Target) CollectShadowCasters(v);
  CollectMeshes(cam, frustum, v);
  CollectInstanced(cam, frustum, v);
  CollectEffects(cam, frustum, v, faceRotation != nullptr);
}

// Each instanced renderer's copies in the cells the camera sees, as one draw.
void RenderSystem::CollectInstanced(Camera& cam, const ViewFrustum& frustum, CameraView& v) {
  for (InstancedRenderer* r : instanced_) {
    if (!r->IsActiveAndEnabled() || r->IsEmpty() || !cam.DrawsLayer(r->GetGameObject().Layer())) continue;
    const Material* m = r->SharedMaterial().get();
    if (!m || m->IsTransparent()) continue;
    const auto first = static_cast<uint32_t>(v.Instances.size());
    if (r->CollectVisible(cam, frustum, v.Instances) == 0) continue;
    r->SetVisibleThisFrame(true);
    v.Instanced.push_back({r->GetMesh().get(), m, r, first, static_cast<uint32_t>(v.Instances.size()) - first});
  }
}

// The casters' opaque sub-meshes and a box from the sun that holds them all, so the map's
// texels go where the shadow is.
void RenderSystem::CollectShadowCasters(CameraView& v) {
  const int size = QualitySettings::Current().ShadowMapSize;
  if (size <= 0 || v.Lighting.SunIntensity <= 0) return;
  Bounds all;
  bool any = false;
  for (MeshRenderer* r : meshRenderers_) {
    if (!r->CastsShadow || !r->IsActiveAndEnabled() || r->IsEmpty()) continue;
    const Bounds b = r->WorldBounds();
    if (any)
      all.Encapsulate(b);
    else
      all = b;
    any = true;
    const Mesh* mesh = r->GetMesh().get();
    const auto& mats = r->SharedMaterials();
    for (int i = 0; i < mesh->SubMeshCount() && !mats.empty(); ++i) {
      const Material* m = mats[std::min<size_t>(i, mats.size() - 1)].get();
      if (!m || m->IsTransparent() || mesh->GetSubMesh(i).IndexCount == 0) continue;
      v.ShadowCasters.push_back({mesh, m, r, r->GetTransform().LocalToWorldMatrix(), i, 0, 0, 0, r->NodeMatrices()});
    }
  }
  if (v.ShadowCasters.empty()) return;
  // A box about the casters, seen along the sun; deep enough behind them to reach the ground.
  const float radius = std::max(all.Extents.Magnitude(), 1.0f);
  const Vector3 sun = v.Lighting.SunDirection.Normalized();
  const Vector3 eye = all.Center - sun * (radius * 2);
  const Quaternion facing =
      Quaternion::LookRotation(sun, std::fabs(sun.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
  const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, facing, Vector3::One()).Inverse();
  v.ShadowViewProj = Matrix4x4::Ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 40) * view;
  v.ShadowSize = size;
}

void RenderSystem::SetViewPose(Camera& cam, CameraView& v, const Quaternion* faceRotation) {
  const Transform& t = cam.GetTransform();
  v.Cam = &cam;
  v.Position = t.Position();
  Quaternion rot = faceRotation ? *faceRotation : t.Rotation();
  v.Forward = rot * Vector3::Forward();
  v.Up = rot * Vector3::Up();
  v.Right = rot * Vector3::Right();
  if (faceRotation) {
    v.View = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(v.Position, rot, Vector3::One()).Inverse();
    float n = std::max(cam.NearClipPlane, 1e-4f);
    v.Projection = Matrix4x4::Perspective(90.0f, 1.0f, n, std::max(cam.FarClipPlane, n * 1.001f));
    return;
  }
  v.View = cam.ViewMatrix();
  v.Projection = cam.ProjectionMatrix();
  v.Target = cam.TargetTexture.get();
  v.TargetWidth = cam.TargetWidth();
  v.TargetHeight = cam.TargetHeight();
  v.ViewportX = cam.PixelX();
  v.ViewportY = cam.PixelY();
  v.ViewportWidth = cam.PixelWidth();
  v.ViewportHeight = cam.PixelHeight();
  v.Grayscale = cam.GrayscaleEffect;
  v.Noise = cam.NoiseEffect;
  v.NoiseIntensity = cam.NoiseIntensity;
}

// Visible meshes into the sky, opaque and transparent lists; opaque near to far, transparent far
// to near, each by render queue first.
void RenderSystem::CollectMeshes(Camera& cam, const ViewFrustum& frustum, CameraView& v) {
  uint32_t order = 0;
  for (MeshRenderer* r : meshRenderers_) {
    // A layer the camera does not draw needs no bounds.
    if (!r->IsActiveAndEnabled() || r->IsEmpty() || !cam.DrawsLayer(r->GetGameObject().Layer())) continue;
    const auto& mats = r->SharedMaterials();
    bool sky = !mats.empty() && IsSky(mats[0].get());
    Bounds b = r->WorldBounds();
    if (!cam.Sees(b, r->GetGameObject().Layer(), sky, frustum)) continue;
    r->SetVisibleThisFrame(true);
    const Mesh* mesh = r->GetMesh().get();
    Matrix4x4 model = r->GetTransform().LocalToWorldMatrix();
    float dist = Vector3::Distance(b.Center, v.Position);
    int subs = mesh->SubMeshCount();
    const std::vector<Matrix4x4>* nodes = r->NodeMatrices();
    // Most of what a camera sees lies far from the casters' shadow and skips its lookup.
    const bool receives = v.ShadowSize > 0 && ReachesShadowBox(v.ShadowViewProj, b);
    for (int i = 0; i < subs; ++i) {
      const Material* m = mats.empty() ? nullptr : mats[std::min<size_t>(i, mats.size() - 1)].get();
      if (!m) continue;                                               // a renderer without a material draws nothing
      if (subs > 1 && mesh->GetSubMesh(i).IndexCount == 0) continue;  // a slot this mesh leaves empty
      DrawItem d{mesh, m, r, model, i, dist, m->EffectiveRenderQueue(), order++, nodes, receives};
      if (IsSky(m))
        v.Sky.push_back(d);
      else if (m->IsTransparent())
        v.Transparent.push_back(d);
      else
        v.Opaque.push_back(d);
    }
  }
  SortDrawItems(v.Opaque, true);
  SortDrawItems(v.Transparent, false);
}

// Particles (far to near), trails and the flares of batches that draw for this camera.
void RenderSystem::CollectEffects(Camera& cam, const ViewFrustum& frustum, CameraView& v, bool cubeFace) {
  for (ParticleSystem* p : particles_) {
    if (!p->IsActiveAndEnabled() || p->IsEmpty() || !p->SharedMaterial()) continue;
    if (!cam.DrawsLayer(p->GetGameObject().Layer())) continue;
    if (!cam.Sees(p->WorldBounds(), p->GetGameObject().Layer(), false, frustum)) continue;
    p->SetVisibleThisFrame(true);
    v.Particles.push_back(p);
  }
  InsertionSort(v.Particles, [&](const ParticleSystem* a, const ParticleSystem* b) {
    return Vector3::Distance(a->WorldBounds().Center, v.Position) >
           Vector3::Distance(b->WorldBounds().Center, v.Position);
  });
  for (TrailRenderer* tr : trails_) {
    if (!tr->IsActiveAndEnabled() || tr->IsEmpty() || !tr->SharedMaterial()) continue;
    if (!cam.DrawsLayer(tr->GetGameObject().Layer())) continue;
    if (!cam.Sees(tr->WorldBounds(), tr->GetGameObject().Layer(), false, frustum)) continue;
    tr->SetVisibleThisFrame(true);
    v.Trails.push_back(tr);
  }
  for (FlareBatch* fb : flareBatches_) {
    if (cubeFace || !fb->IsActiveAndEnabled() || fb->ResolveCamera() != &cam) continue;
    size_t before = v.Flares.size();
    fb->Collect(cam, v.Flares);
    fb->LastDrawnCount = static_cast<int>(v.Flares.size() - before);
  }
}

namespace {
// A texel rectangle small enough to look at every texel of (a cover is a stretched swatch).
constexpr int kMaxCoverTexels = 64 * 64;

bool OpaqueTexels(const Image& image, float u0, float v0, float u1, float v1) {
  if (image.Width <= 0 || image.Height <= 0) return false;
  // The texels the rectangle samples: from the one under its low edge to the one before its high.
  auto low = [](float t, int size) { return std::clamp(static_cast<int>(std::floor(t * size)), 0, size - 1); };
  auto high = [](float t, int size) { return std::clamp(static_cast<int>(std::ceil(t * size)) - 1, 0, size - 1); };
  const int x0 = low(u0, image.Width), x1 = std::max(x0, high(u1, image.Width));
  const int y0 = low(v0, image.Height), y1 = std::max(y0, high(v1, image.Height));
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCoverTexels) return false;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (image.At(x, y)[3] != 255) return false;
  return true;
}

// One quad (two triangles over four corners): whether it is an upright, opaque rectangle over
// the whole window.
bool CoverQuad(const UiDrawList& list, const UiBatch& b, uint32_t first, int width, int height) {
  const uint32_t* idx = &list.Indices[first];
  uint32_t corners[4] = {idx[0], idx[1], idx[2], idx[0] == idx[3] ? idx[5] : idx[3]};
  float x0 = Mathf::Infinity, y0 = Mathf::Infinity, x1 = -Mathf::Infinity, y1 = -Mathf::Infinity;
  float u0 = Mathf::Infinity, v0 = Mathf::Infinity, u1 = -Mathf::Infinity, v1 = -Mathf::Infinity;
  for (uint32_t c : corners) {
    if (c >= list.Vertices.size()) return false;
    const UiVertex& v = list.Vertices[c];
    if ((v.rgba >> 24) != 255) return false;
    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    u0 = std::min(u0, v.u), v0 = std::min(v0, v.v), u1 = std::max(u1, v.u), v1 = std::max(v1, v.v);
  }
  if (x0 > 0 || y0 > 0 || x1 < width || y1 < height) return false;
  for (uint32_t c : corners) {  // every corner on the box's edges: no rotated quad
    const UiVertex& v = list.Vertices[c];
    if ((v.x != x0 && v.x != x1) || (v.y != y0 && v.y != y1)) return false;
  }
  return OpaqueTexels(*b.image, u0, v0, u1, v1);
}
}  // namespace

bool RenderSystem::CoversWindow(const UiDrawList& list, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (const UiBatch& b : list.Batches) {
    if (b.clip || b.additive || b.renderTexture || !b.image) continue;
    if (b.boundsX0 > 0 || b.boundsY0 > 0 || b.boundsX1 < w || b.boundsY1 < h) continue;
    for (uint32_t i = 0; i + 6 <= b.indexCount && b.firstIndex + i + 6 <= list.Indices.size(); i += 6) {
      // A cover's every corner lies on or past a corner of the window: most quads fail here.
      const uint32_t first = list.Indices[b.firstIndex + i];
      if (first >= list.Vertices.size()) continue;
      const UiVertex& c = list.Vertices[first];
      if ((c.x > 0 && c.x < w) || (c.y > 0 && c.y < h)) continue;
      if (CoverQuad(list, b, b.firstIndex + i, width, height)) return true;
    }
  }
  return false;
}

void RenderSystem::Render(Engine& engine) {
  Scene& scene = engine.GetScene();
  RefreshCaches(scene);
  const TimeState& time = engine.GetTime();
  AdvanceEffects(time);
  const LightingState lighting = SceneLighting();

  int width = Screen::Width(), height = Screen::Height();
  // The UI first: where it lays something opaque over the whole window (the loading cover),
  // the cameras drawing to the window would only be painted over, so they are left out.
  bool windowCovered = false;
  if (overlay_) {
    uiList_.Clear();
    overlay_->BuildDrawList(width, height, uiList_);
    windowCovered = CoversWindow(uiList_, width, height);
  }
  renderedCameras_.clear();
  for (Camera* c : cameras_)
    if (c->IsActiveAndEnabled() && !(windowCovered && !c->TargetTexture)) renderedCameras_.push_back(c);
  // Equal depths keep creation order.
  InsertionSort(renderedCameras_, [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });

  backend_->BeginFrame(width, height);
  // Cube captures first, so cameras this frame can already use them.
  RenderCubeCaptures(lighting, time);
  CameraView& view = view_;
  for (Camera* c : renderedCameras_) {
    view.Reset();
    BuildView(*c, lighting, time.RealTime, view);
    backend_->DrawCamera(view);
    c->LastRenderedFrame = time.FrameCount;
    if (c->TargetTexture) c->TargetTexture->LastRenderedFrame = time.FrameCount;
  }
  view.Reset();  // nothing kept points into the scene between frames
  if (overlay_) backend_->DrawUi(uiList_, width, height);
  backend_->EndFrame();
  ++framesRendered_;
}

// Simulation on game time: a pause (time scale 0) freezes particles and trails. Visibility is
// set again by this frame's cameras.
void RenderSystem::AdvanceEffects(const TimeState& time) {
  for (ParticleSystem* p : particles_)
    if (p->IsActiveAndEnabled()) p->Simulate(time.Delta);
  for (TrailRenderer* t : trails_)
    if (t->IsActiveAndEnabled()) t->UpdateTrail(time.GameTime);

  for (MeshRenderer* r : meshRenderers_) r->SetVisibleThisFrame(false);
  for (InstancedRenderer* r : instanced_) r->SetVisibleThisFrame(false);
  for (ParticleSystem* p : particles_) p->SetVisibleThisFrame(false);
  for (TrailRenderer* t : trails_) t->SetVisibleThisFrame(false);
  for (FlareBatch* f : flareBatches_) f->LastDrawnCount = 0;
}

// The brightest active sun lights the scene.
LightingState RenderSystem::SceneLighting() const {
  LightingState lighting;
  const Light* sun = nullptr;
  for (Light* l : lights_)
    if (l->IsActiveAndEnabled() && (!sun || l->Intensity > sun->Intensity)) sun = l;
  if (sun) {
    lighting.SunDirection = sun->GetTransform().Forward();
    lighting.SunColor = sun->LightColor;
    lighting.SunIntensity = std::max(sun->Intensity, 0.0f);
  }
  lighting.Ambient = RenderSettings::AmbientLight;
  lighting.Fog = RenderSettings::Fog;
  lighting.FogColor = RenderSettings::FogColor;
  lighting.FogMode = RenderSettings::FogModeValue;
  lighting.FogDensity = RenderSettings::FogDensity;
  lighting.FogStart = RenderSettings::FogStartDistance;
  lighting.FogEnd = RenderSettings::FogEndDistance;
  if (const float limit = QualitySettings::Current().FogEndLimit; limit > 0 && lighting.Fog) {
    lighting.FogEnd = std::min(lighting.FogEnd, limit);
    lighting.FogStart = std::min(lighting.FogStart, lighting.FogEnd);
  }
  return lighting;
}

void RenderSystem::RenderCubeCaptures(const LightingState& lighting, const TimeState& time) {
  std::vector<CubeRequest> cubes;
  cubes.swap(cubeRequests_);
  CameraView& view = view_;
  for (CubeRequest& req : cubes) {
    Camera* c = req.Cam.Get();
    if (!c || !req.Target) continue;
    // Looking along +x, -x, +y, -y, +z, -z.
    const Quaternion faces[Cubemap::FaceCount] = {Quaternion::LookRotation(Vector3::Right(), Vector3::Down()),
                                                  Quaternion::LookRotation(Vector3::Left(), Vector3::Down()),
                                                  Quaternion::LookRotation(Vector3::Up(), Vector3::Forward()),
                                                  Quaternion::LookRotation(Vector3::Down(), Vector3::Back()),
                                                  Quaternion::LookRotation(Vector3::Forward(), Vector3::Down()),
                                                  Quaternion::LookRotation(Vector3::Back(), Vector3::Down())};
    for (int f = 0; f < Cubemap::FaceCount; ++f) {
      view.Reset();
      BuildView(*c, lighting, time.RealTime, view, &faces[f]);
      view.CubeTarget = req.Target.get();
      view.CubeFace = f;
      view.TargetWidth = view.TargetHeight = view.ViewportWidth = view.ViewportHeight = req.Target->Size();
      backend_->DrawCamera(view);
    }
    req.Target->LastRenderedFrame = time.FrameCount;
  }
}

bool RenderSystem::Screenshot(const std::string& path) {
  Image img;
  if (!backend_->ReadFrame(img)) {
    Log::Error(std::string("Screenshot: the ") + backend_->Name() + " renderer has no pixels to save");
    return false;
  }
  return WritePng(path, img);
}

}  // namespace tv
