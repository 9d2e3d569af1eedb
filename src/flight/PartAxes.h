#pragma once

namespace tv {

// Axes and directions the part tree is authored with; PlanePartHandler exposes them as its own.
struct PartAxes {
  enum class Axis { None = 0, X = 1, Y = 2, Z = 3 };
  enum class Dir { Forward = 0, Right = 1, Backward = 2, Left = 3, Up = 4, Down = 5 };
};

}  // namespace tv
