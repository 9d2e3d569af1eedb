/*
 * Maps the 32 layer numbers to names and builds bit masks from names, over one shared table filled
 * with defaults on first use.
 */
#include "platform/scene/Layers.h"

namespace tv {

namespace {
// Slots not set here stay empty, and NameToLayer skips those.
std::array<std::string, Layers::Count> DefaultNames() {
  std::array<std::string, Layers::Count> n;
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}
}  // namespace

std::array<std::string, Layers::Count>& Layers::Names() {
  static std::array<std::string, Count> names = DefaultNames();
  return names;
}

void Layers::ResetToDefaults() { Names() = DefaultNames(); }

int Layers::NameToLayer(std::string_view name) {
  auto& n = Names();
  for (int i = 0; i < Count; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= Count) return {};
  return Names()[layer];
}

void Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= Count) return;
  Names()[layer] = std::move(name);
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  // An unknown name gives -1, which Mask turns into no bits. With the default names, "Water" and
  // "UI" give 16 | 32 = 48.
  for (auto n : names) m |= Mask(NameToLayer(n));
  return m;
}

}  // namespace tv
