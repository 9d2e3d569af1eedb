#pragma once
#include <string>

namespace tv {

// The outcome of loading one content file: the value, or an error naming the file and the
// field ("content/roster.json: planes[3].PlaneSettings.MaxSpeed must be > 0").
template <class T>
struct LoadResult {
  T Value{};
  std::string Error;
  bool Ok() const { return Error.empty(); }
};

}  // namespace tv
