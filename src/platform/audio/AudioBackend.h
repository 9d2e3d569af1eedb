#pragma once
#include <functional>

namespace tv {

// Where mixed sound goes. The backend calls the render function whenever it needs frames
// (from its own thread if it has one); the audio system makes that safe against its updates.
class AudioBackend {
 public:
  // Fills frames × 2 interleaved floats (left, right).
  using RenderFn = std::function<void(float* stereo, int frames)>;

  virtual ~AudioBackend() = default;
  // False when there is no device; the system then mixes nowhere but keeps time.
  virtual bool Start(int requestedRate, RenderFn render) = 0;
  virtual void Shutdown() = 0;
  virtual int SampleRate() const = 0;
  virtual const char* Name() const = 0;
  // Once per frame on the main thread, with the frame's real duration.
  virtual void Update(double realDelta) {}
};

}  // namespace tv
