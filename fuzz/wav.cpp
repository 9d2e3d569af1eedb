// Fuzz target for sound files: the WAV reader must refuse anything malformed with an error and
// never read past the bytes it was given.
#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    tv::Log::SetEcho(false);
    return true;
  }();
  (void)quiet;
  std::string error;
  auto clip = tv::AudioClip::ParseWav(std::span<const uint8_t>(data, size), "fuzz", &error);
  if (clip) {
    // Every frame of a clip that was accepted is readable.
    volatile float sum = 0;
    for (int f = 0; f < clip->Frames(); ++f)
      for (int c = 0; c < clip->Channels(); ++c) sum = sum + clip->Sample(f, c);
  }
  return 0;
}
