#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

// CPU-side RGBA8 pixels, row 0 at the top. `Version` grows with every change so a GPU copy
// knows when to upload again.
struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // Width * Height * 4
  uint64_t Version = 0;

  Image() = default;
  Image(int w, int h) : Width(w), Height(h), Pixels(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* At(int x, int y) { return &Pixels[(static_cast<size_t>(y) * Width + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &Pixels[(static_cast<size_t>(y) * Width + x) * 4]; }
  void Touch() { ++Version; }
};

}  // namespace tv
