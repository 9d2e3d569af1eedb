#pragma once
#include <array>
#include <functional>
#include <string_view>

#include "platform/audio/AudioMixer.h"

namespace tv {

// Where one block of mixing goes: the master as interleaved stereo and, when asked, each
// group's sound after its own gain (before the master's), indexed by AudioMixer::Group.
struct RenderTarget {
  float* Master = nullptr;  // frames × 2 floats; null moves the voices on without mixing
  std::array<float*, AudioMixer::GroupCount> Groups{};
};

// Where mixed sound goes. The backend calls the render function whenever it needs frames
// (from its own thread if it has one); the audio system makes that safe against its updates.
class AudioBackend {
 public:
  using RenderFn = std::function<void(const RenderTarget& target, int frames)>;

  virtual ~AudioBackend() = default;
  // False when there is no device; the system then mixes nowhere but keeps time.
  virtual bool Start(int requestedRate, RenderFn render) = 0;
  virtual void Shutdown() = 0;
  virtual int SampleRate() const = 0;
  virtual const char* Name() const = 0;
  // Once per frame on the main thread, with the frame's real duration.
  virtual void Update(double /*realDelta*/) {}
  // A named moment of the output, for backends that record it.
  virtual void Mark(std::string_view /*name*/) {}
};

}  // namespace tv
