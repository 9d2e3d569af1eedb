#pragma once
#include <string>

namespace tv {

// Rendering presets chosen by index: 0 Low, 1 Mid, 2 High.
class QualitySettings {
 public:
  struct Preset {
    std::string Name = {};
    int AntiAliasing = 0;         // MSAA samples of the frame (0 = off)
    float DrawDistanceScale = 1;  // multiplies the per-layer cull distances
    float ParticleBudget = 1;     // multiplies every particle system's maximum count
    int MeshUploadsPerFrame = 8;  // mesh uploads the GL backend allows per frame
    int ShadowMapSize = 0;        // texels a side of the sun's shadow of the casters (0: no shadow)
    bool TerrainShadows = false;  // the ground casts into the sun's shadow too, not only aircraft
    bool Trilinear = false;       // mipmap levels blended (off: bilinear in the nearest level)
    int Anisotropy = 1;           // anisotropic filtering samples (1: off)
    float FogEndLimit = 0;        // the scene's fog ends no further than this (0: as the scene says)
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
