#pragma once
#include <string>

namespace tv {

// Rendering presets chosen by index: 0 Low, 1 Mid, 2 High.
class QualitySettings {
 public:
  struct Preset {
    std::string Name;
    int AntiAliasing;         // MSAA samples of the frame (0 = off)
    float DrawDistanceScale;  // multiplies the per-layer cull distances
    float ParticleBudget;     // multiplies every particle system's maximum count
    int MeshUploadsPerFrame;  // mesh uploads the GL backend allows per frame
    int ShadowMapSize;        // texels a side of the sun's shadow of the casters (0: no shadow)
  };

  static int Count() { return 3; }
  static int GetQualityLevel() { return level_; }
  // An index outside 0..2 is logged and ignored.
  static void SetQualityLevel(int index);
  static const Preset& Current() { return Get(level_); }
  static const Preset& Get(int index);
  static void Reset() { level_ = 2; }

 private:
  static int level_;
};

}  // namespace tv
