#include "platform/audio/null/NullAudioBackend.h"

#include <algorithm>

namespace tv {

bool NullAudioBackend::Start(int requestedRate, RenderFn render) {
  rate_ = requestedRate > 0 ? requestedRate : 48000;
  render_ = std::move(render);
  return true;
}

const std::vector<float>& NullAudioBackend::Pull(int frames) {
  frames = std::max(frames, 0);
  buffer_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  if (render_ && frames > 0) render_(buffer_.data(), frames);
  rendered_ += frames;
  return buffer_;
}

void NullAudioBackend::Update(double realDelta) {
  if (!autoAdvance_) return;
  // Long hitches are not worth catching up on: nobody hears the null output.
  carry_ += std::clamp(realDelta, 0.0, 1.0) * rate_;
  int frames = static_cast<int>(carry_);
  carry_ -= frames;
  if (frames > 0) Pull(frames);
}

}  // namespace tv
