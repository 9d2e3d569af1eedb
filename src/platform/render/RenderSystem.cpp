#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Cubemap.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PngFile.h"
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
  particles_ = scene.FindComponents<ParticleSystem>(true);
  trails_ = scene.FindComponents<TrailRenderer>(true);
  lights_ = scene.FindComponents<Light>(true);
  flareBatches_ = scene.FindComponents<FlareBatch>(true);
}

namespace {
bool IsSky(const Material* m) { return m && m->ShaderName() == Shaders::Skybox; }
}  // namespace

void RenderSystem::RequestCubemap(Camera& camera, std::shared_ptr<Cubemap> target) {
  cubeRequests_.push_back({Ref<Camera>(&camera), std::move(target)});
}

void RenderSystem::BuildView(Camera& cam, const LightingState& lighting, double realTime, CameraView& v,
                             const Quaternion* faceRotation) {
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
  } else {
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
  v.Clear = cam.ClearFlags;
  v.Background = cam.BackgroundColor;
  v.Time = realTime;
  v.Lighting = lighting;

  ViewFrustum frustum = ViewFrustum::FromMatrix(v.Projection * v.View);
  for (MeshRenderer* r : meshRenderers_) {
    if (!r->IsActiveAndEnabled() || r->IsEmpty()) continue;
    const auto& mats = r->SharedMaterials();
    bool sky = !mats.empty() && IsSky(mats[0].get());
    Bounds b = r->WorldBounds();
    if (!cam.Sees(b, r->GetGameObject().Layer(), sky, frustum)) continue;
    r->SetVisibleThisFrame(true);
    const Mesh* mesh = r->GetMesh().get();
    Matrix4x4 model = r->GetTransform().LocalToWorldMatrix();
    float dist = Vector3::Distance(b.Center, v.Position);
    int subs = mesh->SubMeshCount();
    for (int i = 0; i < subs; ++i) {
      const Material* m = mats.empty() ? nullptr : mats[std::min<size_t>(i, mats.size() - 1)].get();
      if (!m) continue;  // a renderer without a material draws nothing
      DrawItem d{mesh, m, r, model, i, dist};
      if (IsSky(m))
        v.Sky.push_back(d);
      else if (m->IsTransparent())
        v.Transparent.push_back(d);
      else
        v.Opaque.push_back(d);
    }
  }
  auto byQueueThen = [](bool nearFirst) {
    return [nearFirst](const DrawItem& a, const DrawItem& b) {
      int qa = a.MaterialData->EffectiveRenderQueue(), qb = b.MaterialData->EffectiveRenderQueue();
      if (qa != qb) return qa < qb;
      return nearFirst ? a.Distance < b.Distance : a.Distance > b.Distance;
    };
  };
  std::stable_sort(v.Opaque.begin(), v.Opaque.end(), byQueueThen(true));
  std::stable_sort(v.Transparent.begin(), v.Transparent.end(), byQueueThen(false));

  for (ParticleSystem* p : particles_) {
    if (!p->IsActiveAndEnabled() || p->IsEmpty() || !p->SharedMaterial()) continue;
    if (!cam.Sees(p->WorldBounds(), p->GetGameObject().Layer(), false, frustum)) continue;
    p->SetVisibleThisFrame(true);
    v.Particles.push_back(p);
  }
  std::stable_sort(v.Particles.begin(), v.Particles.end(), [&](const ParticleSystem* a, const ParticleSystem* b) {
    return Vector3::Distance(a->WorldBounds().Center, v.Position) >
           Vector3::Distance(b->WorldBounds().Center, v.Position);
  });
  for (TrailRenderer* tr : trails_) {
    if (!tr->IsActiveAndEnabled() || tr->IsEmpty() || !tr->SharedMaterial()) continue;
    if (!cam.Sees(tr->WorldBounds(), tr->GetGameObject().Layer(), false, frustum)) continue;
    tr->SetVisibleThisFrame(true);
    v.Trails.push_back(tr);
  }
  for (FlareBatch* fb : flareBatches_) {
    if (faceRotation || !fb->IsActiveAndEnabled() || fb->ResolveCamera() != &cam) continue;
    size_t before = v.Flares.size();
    fb->Collect(cam, v.Flares);
    fb->LastDrawnCount = static_cast<int>(v.Flares.size() - before);
  }
}

void RenderSystem::Render(Engine& engine) {
  Scene& scene = engine.GetScene();
  RefreshCaches(scene);
  const TimeState& time = engine.GetTime();

  // Simulation on game time: a pause (time scale 0) freezes particles and trails.
  for (ParticleSystem* p : particles_)
    if (p->IsActiveAndEnabled()) p->Simulate(time.Delta);
  for (TrailRenderer* t : trails_)
    if (t->IsActiveAndEnabled()) t->UpdateTrail(time.GameTime);

  for (MeshRenderer* r : meshRenderers_) r->SetVisibleThisFrame(false);
  for (ParticleSystem* p : particles_) p->SetVisibleThisFrame(false);
  for (TrailRenderer* t : trails_) t->SetVisibleThisFrame(false);
  for (FlareBatch* f : flareBatches_) f->LastDrawnCount = 0;

  // The brightest active sun lights the scene.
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

  renderedCameras_.clear();
  for (Camera* c : cameras_)
    if (c->IsActiveAndEnabled()) renderedCameras_.push_back(c);
  // Equal depths keep creation order.
  std::stable_sort(renderedCameras_.begin(), renderedCameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });

  int width = Screen::Width(), height = Screen::Height();
  backend_->BeginFrame(width, height);
  CameraView& view = view_;
  // Cube captures first, so cameras this frame can already use them.
  std::vector<CubeRequest> cubes;
  cubes.swap(cubeRequests_);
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
  for (Camera* c : renderedCameras_) {
    view.Reset();
    BuildView(*c, lighting, time.RealTime, view);
    backend_->DrawCamera(view);
    c->LastRenderedFrame = time.FrameCount;
    if (c->TargetTexture) c->TargetTexture->LastRenderedFrame = time.FrameCount;
  }
  view.Reset();  // nothing kept points into the scene between frames
  if (overlay_) {
    uiList_.Clear();
    overlay_->BuildDrawList(width, height, uiList_);
    backend_->DrawUi(uiList_, width, height);
  }
  backend_->EndFrame();
  ++framesRendered_;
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
