#include "platform/render/QualitySettings.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace tv {

namespace {
// Low keeps software rasterizers and small phones smooth; High is what a desktop GPU shrugs at.
const QualitySettings::Preset kPresets[3] = {
    {"Low", 0, 0.6f, 0.25f, 4, 0},
    {"Mid", 2, 0.8f, 0.5f, 6, 1024},
    {"High", 4, 1.0f, 1.0f, 8, 2048},
};
}  // namespace

int QualitySettings::level_ = 2;

void QualitySettings::SetQualityLevel(int index) {
  if (index < 0 || index >= Count()) {
    Log::Warning("Quality level " + std::to_string(index) + " does not exist; keeping " + kPresets[level_].Name);
    return;
  }
  level_ = index;
}

const QualitySettings::Preset& QualitySettings::Get(int index) { return kPresets[std::clamp(index, 0, 2)]; }

}  // namespace tv
