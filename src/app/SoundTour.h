#pragma once

namespace tv {

struct AppOptions;

// --scene sound-tour: the game scene headless, then every sound in SoundList order and each
// aircraft's engine and wind for 3 s, a mark before each (with --audio-out/--audio-marks this is
// the listening test). Returns the exit status.
int RunSoundTour(const AppOptions& options);

}  // namespace tv
