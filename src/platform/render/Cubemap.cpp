/*
 * Creates a cubemap with its face size held within 1 to 4096.
 */
#include "platform/render/Cubemap.h"

#include <algorithm>

namespace tv {

Cubemap::Cubemap(int size) : size_(std::clamp(size, 1, 4096)) {}

}  // namespace tv
