#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// 32 named layers; the names are scene data, the numbers are what objects carry.
class Layers {
 public:
  static constexpr int Count = 32;
  // -1 when no layer has the name.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  static void SetName(int layer, std::string name);
  static uint32_t Mask(int layer) { return (layer >= 0 && layer < Count) ? (1u << layer) : 0u; }
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t All = 0xFFFFFFFFu;
  static void ResetToDefaults();

 private:
  static std::array<std::string, Count>& Names();
};

}  // namespace tv
