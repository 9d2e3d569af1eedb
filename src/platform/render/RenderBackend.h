#pragma once
#include <utility>
#include <vector>

#include "platform/core/Image.h"
#include "platform/render/Camera.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/InstancedRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/UiDrawList.h"

namespace tv {

class Mesh;
class Material;
class Renderer;
class ParticleSystem;
class TrailRenderer;
class RenderTexture;
class Cubemap;

// One mesh (sub-mesh) with one material.
struct DrawItem {
  const Mesh* MeshData = nullptr;
  const Material* MaterialData = nullptr;
  const Renderer* Source = nullptr;
  Matrix4x4 Model;
  int SubMesh = 0;
  float Distance = 0;  // camera to bounds centre, for sorting
  int Queue = 0;       // the material's render queue, for sorting
  uint32_t Order = 0;  // when it was collected: equal keys keep this order
  // Set for a mesh whose vertices follow several objects (PartsRenderer): each vertex's node
  // matrix replaces Model.
  const std::vector<Matrix4x4>* Nodes = nullptr;
  // Its bounds reach into the sun's shadow box: only then does it pay for the shadow lookup.
  bool ReceivesShadow = false;
};

// The copies of one InstancedRenderer a camera sees: Count placements from First in the view's
// Instances, drawn in one call.
struct InstancedDraw {
  const Mesh* MeshData = nullptr;
  const Material* MaterialData = nullptr;
  const Renderer* Source = nullptr;
  uint32_t First = 0, Count = 0;
};

struct LightingState {
  Vector3 SunDirection{0.3f, -1.0f, 0.4f};  // the way the light travels
  Color SunColor = Color::White();
  float SunIntensity = 0;  // 0: no sun in the scene
  Color Ambient;
  bool Fog = false;
  Color FogColor;
  RenderSettings::FogMode FogMode = RenderSettings::FogMode::Linear;
  float FogDensity = 0, FogStart = 0, FogEnd = 0;
};

// Everything a backend needs to draw one camera, already culled and sorted.
struct CameraView {
  const Camera* Cam = nullptr;
  Matrix4x4 View, Projection;
  Vector3 Position, Forward, Up, Right;
  RenderTexture* Target = nullptr;  // null: the frame
  Cubemap* CubeTarget = nullptr;    // or one face of a cube map
  int CubeFace = 0;
  int TargetWidth = 0, TargetHeight = 0;
  int ViewportX = 0, ViewportY = 0, ViewportWidth = 0, ViewportHeight = 0;  // bottom-left origin
  Camera::ClearMode Clear = Camera::ClearMode::SolidColor;
  Color Background;
  std::vector<DrawItem> Sky;             // sky domes, drawn behind everything
  std::vector<DrawItem> Opaque;          // front to back
  std::vector<DrawItem> Transparent;     // back to front
  std::vector<InstancedDraw> Instanced;  // opaque copies, after the opaque items
  std::vector<InstancedRenderer::Instance> Instances;
  std::vector<const ParticleSystem*> Particles;  // back to front
  std::vector<const TrailRenderer*> Trails;
  std::vector<FlareBatch::Sprite> Flares;
  bool Grayscale = false, Noise = false;
  float NoiseIntensity = 0;
  double Time = 0;  // real seconds (noise animation)
  LightingState Lighting;
  // The sun's shadow of the casters: drawn from the sun into a map of ShadowSize texels a side
  // (0: no shadow this view) through ShadowViewProj, which covers every caster.
  std::vector<DrawItem> ShadowCasters;
  Matrix4x4 ShadowViewProj;
  int ShadowSize = 0;

  // Back to a fresh view; the lists keep their storage so a frame's cameras do not allocate.
  void Reset() {
    auto emptied = [](auto& list) {
      list.clear();
      return std::move(list);
    };
    CameraView fresh;
    fresh.Sky = emptied(Sky);
    fresh.Opaque = emptied(Opaque);
    fresh.Transparent = emptied(Transparent);
    fresh.Particles = emptied(Particles);
    fresh.Trails = emptied(Trails);
    fresh.Flares = emptied(Flares);
    fresh.Instanced = emptied(Instanced);
    fresh.Instances = emptied(Instances);
    fresh.ShadowCasters = emptied(ShadowCasters);
    *this = std::move(fresh);
  }
};

struct FrameStats {
  int Cameras = 0;
  int DrawCalls = 0;
  int Triangles = 0;
  int VisibleRenderers = 0;
  int MeshUploads = 0;
  int UploadsDeferred = 0;  // meshes that waited for a later frame's budget
  int Flares = 0;
  int Particles = 0;
  int UiBatches = 0;
};

// Draws prepared camera views. The null backend only counts; the GL backend draws.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* Name() const = 0;
  // Frame size in pixels (the screen).
  virtual void BeginFrame(int width, int height);
  virtual void DrawCamera(const CameraView& view) = 0;
  virtual void DrawUi(const UiDrawList& list, int width, int height) = 0;
  virtual void EndFrame() {}
  // The last finished frame, row 0 at the top. False where there are no pixels.
  virtual bool ReadFrame(Image& /*out*/) { return false; }
  virtual bool ReadRenderTexture(const RenderTexture& /*rt*/, Image& /*out*/) { return false; }
  virtual bool ReadCubemapFace(const Cubemap& /*cube*/, int /*face*/, Image& /*out*/) { return false; }

  const FrameStats& Stats() const { return stats_; }
  // Mesh uploads allowed per frame; -1 follows the quality preset.
  int UploadBudgetOverride = -1;

 protected:
  // A mesh may upload (or re-upload) this frame only while the budget lasts, so streaming
  // many chunks spreads over frames instead of stalling one.
  bool TryConsumeUpload();
  FrameStats stats_;

 private:
  int uploadsLeft_ = 0;
};

}  // namespace tv
