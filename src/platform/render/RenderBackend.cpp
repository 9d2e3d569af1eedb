/*
 * Keeps the mesh upload budget: BeginFrame refills it and clears the stats, then TryConsumeUpload
 * spends one upload or counts a deferral.
 */
#include "platform/render/RenderBackend.h"

#include "platform/render/QualitySettings.h"

namespace tv {

void RenderBackend::BeginFrame(int, int) {
  stats_ = FrameStats{};
  uploadsLeft_ = UploadBudgetOverride >= 0 ? UploadBudgetOverride : QualitySettings::Current().MeshUploadsPerFrame;
}

bool RenderBackend::TryConsumeUpload() {
  if (uploadsLeft_ <= 0) {
    ++stats_.UploadsDeferred;
    return false;
  }
  --uploadsLeft_;
  ++stats_.MeshUploads;
  return true;
}

}  // namespace tv
