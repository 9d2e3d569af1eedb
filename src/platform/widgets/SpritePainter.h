#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tv {

class Atlas;

// Sprites painted in software into free cells of an atlas while the game runs: the stand-in
// until sprites come baked into the atlas.
namespace SpritePainter {

inline constexpr int CellSize = 64;

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};
// The colour at a point of the cell (0 .. CellSize, y down); alpha 0 outside the shape. Called
// from several threads at once: it must depend on the point only.
using Shader = std::function<Rgba8(float x, float y)>;

// Paints `name` into the first free cell (4x4 supersampled, colours weighted by coverage) with
// the given slicing border. A name the atlas already has is left alone. Returns false, with a
// warning naming the sprite, when no cell is free.
bool Paint(Atlas& atlas, const std::string& name, int border, const Shader& shader);

// Signed distance from (x, y) to a box with rounded corners inset from the cell's edges
// (<= 0 inside): the outline of painted keys.
float RoundedBoxDistance(float x, float y, float inset, float radius);

}  // namespace SpritePainter

}  // namespace tv
