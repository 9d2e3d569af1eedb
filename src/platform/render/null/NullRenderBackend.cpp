#include "platform/render/null/NullRenderBackend.h"

#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"

namespace tv {

namespace {
// A type of its own lets IsResident tell this backend's copies from another GpuResource by
// dynamic_cast.
struct NullMeshCopy : GpuResource {};
}  // namespace

bool NullRenderBackend::IsResident(const Mesh& mesh) { return mesh.Gpu && dynamic_cast<NullMeshCopy*>(mesh.Gpu.get()); }

void NullRenderBackend::DrawCamera(const CameraView& v) {
  ++stats_.Cameras;
  auto draw = [&](const DrawItem& d) {
    const Mesh& m = *d.MeshData;
    bool resident = IsResident(m);
    // A resident mesh with an old version still counts as drawn when the budget is spent; only one
    // without a copy is left out.
    if (!resident || m.Gpu->UploadedVersion != m.Version()) {
      if (TryConsumeUpload()) {
        if (!resident) m.Gpu = std::make_unique<NullMeshCopy>();
        m.Gpu->UploadedVersion = m.Version();
        resident = true;
      }
    }
    if (!resident) return;  // not uploaded yet: appears on a later frame
    ++stats_.DrawCalls;
    stats_.Triangles += static_cast<int>(m.GetSubMesh(d.SubMesh).IndexCount / 3);
  };
  for (const DrawItem& d : v.Sky) draw(d);
  for (const DrawItem& d : v.Opaque) draw(d);
  for (const DrawItem& d : v.Transparent) draw(d);
  for (const InstancedDraw& d : v.Instanced) {
    ++stats_.DrawCalls;
    stats_.Triangles += static_cast<int>(d.MeshData->TriangleCount() * d.Count);
  }
  stats_.VisibleRenderers +=
      static_cast<int>(v.Sky.size() + v.Opaque.size() + v.Transparent.size() + v.Particles.size() + v.Trails.size());
  for (const ParticleSystem* p : v.Particles) {
    ++stats_.DrawCalls;
    stats_.Particles += p->ParticleCount();
    // A particle is a quad, so 100 particles add 200 triangles.
    stats_.Triangles += 2 * p->ParticleCount();
  }
  stats_.DrawCalls += static_cast<int>(v.Trails.size());
  if (!v.Flares.empty()) ++stats_.DrawCalls;
  stats_.Flares += static_cast<int>(v.Flares.size());
  // Both effects share one pass, so having both on still adds one draw.
  if (v.Grayscale || v.Noise) ++stats_.DrawCalls;
}

void NullRenderBackend::DrawUi(const UiDrawList& list, int, int) {
  for (const UiBatch& b : list.Batches)
    if (b.indexCount > 0) {
      ++stats_.DrawCalls;
      ++stats_.UiBatches;
      stats_.Triangles += static_cast<int>(b.indexCount / 3);
    }
}

}  // namespace tv
