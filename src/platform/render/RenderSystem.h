#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/render/RenderBackend.h"

namespace tv {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class FlareBatch;
class Cubemap;
struct ViewFrustum;

// The render phase: advances particles and trails on game time, culls every renderer against
// every active camera (which sets IsVisible()), hands the cameras to the backend in depth
// order, then the UI overlay on top.
class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
  ~RenderSystem() override;

  void Render(Engine& engine) override;
  void OnSceneChanged(Engine&) override { cachedVersion_ = 0; }

  // Drawn over every camera each frame (the UI toolkit); may be null.
  void SetUiOverlay(UiOverlaySource* source) {
    if (overlay_) overlay_->SetDrawnByRenderer(false);
    overlay_ = source;
    if (overlay_) overlay_->SetDrawnByRenderer(true);
  }

  RenderBackend& Backend() { return *backend_; }
  const FrameStats& LastFrameStats() const { return backend_->Stats(); }
  int64_t FramesRendered() const { return framesRendered_; }

  // The last rendered frame (row 0 at the top); false without pixels (null backend).
  bool ReadFrame(Image& out) { return backend_->ReadFrame(out); }
  bool ReadRenderTexture(const RenderTexture& rt, Image& out) { return backend_->ReadRenderTexture(rt, out); }
  bool ReadCubemapFace(const Cubemap& cube, int face, Image& out) { return backend_->ReadCubemapFace(cube, face, out); }
  // Writes the last rendered frame as a PNG; logs and returns false when it cannot.
  bool Screenshot(const std::string& path);

  // Queues a capture of the camera's surroundings into the cube map (Camera::RenderToCubemap).
  void RequestCubemap(Camera& camera, std::shared_ptr<Cubemap> target);

  // Whether the UI's draw list lays an upright opaque rectangle over the whole window.
  static bool CoversWindow(const UiDrawList& list, int width, int height);

  // The cameras that rendered last frame, in the order they rendered (none that draw to the
  // window while the UI covers it).
  const std::vector<Camera*>& RenderedCameras() const { return renderedCameras_; }

 private:
  void RefreshCaches(Scene& scene);
  // Culls and sorts for the camera; a cube face passes its own orientation and square view.
  void BuildView(Camera& cam, const LightingState& lighting, double realTime, CameraView& view,
                 const Quaternion* faceRotation = nullptr);
  void SetViewPose(Camera& cam, CameraView& view, const Quaternion* faceRotation);
  void CollectMeshes(Camera& cam, const ViewFrustum& frustum, CameraView& view);
  void CollectShadowCasters(CameraView& view);
  void CollectInstanced(Camera& cam, const ViewFrustum& frustum, CameraView& view);
  void CollectEffects(Camera& cam, const ViewFrustum& frustum, CameraView& view, bool cubeFace);
  void AdvanceEffects(const TimeState& time);
  LightingState SceneLighting() const;
  void RenderCubeCaptures(const LightingState& lighting, const TimeState& time);

  std::unique_ptr<RenderBackend> backend_;
  UiOverlaySource* overlay_ = nullptr;
  UiDrawList uiList_;
  CameraView view_;  // reused by every camera so its lists keep their storage
  uint64_t cachedVersion_ = 0;
  Scene* cachedScene_ = nullptr;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<InstancedRenderer*> instanced_;
  std::vector<ParticleSystem*> particles_;
  std::vector<TrailRenderer*> trails_;
  std::vector<Light*> lights_;
  std::vector<FlareBatch*> flareBatches_;
  std::vector<Camera*> renderedCameras_;
  struct CubeRequest {
    Ref<Camera> Cam;
    std::shared_ptr<Cubemap> Target;
  };
  std::vector<CubeRequest> cubeRequests_;
  int64_t framesRendered_ = 0;
};

}  // namespace tv
