#pragma once
#include <cstdint>

namespace tv {

// A backend's copy of a mesh or texture, hung on the CPU object so it dies with it. The backend
// defers the real release to its own thread and context.
class GpuResource {
 public:
  virtual ~GpuResource() = default;
  uint64_t UploadedVersion = 0;
};

}  // namespace tv
