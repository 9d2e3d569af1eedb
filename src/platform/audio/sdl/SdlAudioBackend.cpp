#include "platform/audio/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlLog.h"

namespace tv {

namespace {
// ALSA prints its own errors (eight lines when there is no sound card) unless given a handler.
void AlsaToLog(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  Log::Debug(std::string("ALSA: ") + text);
}

// SDL opens ALSA itself; the same library is set up here first, when the machine has it.
void RouteAlsaLog() {
  static const bool routed = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set && set(&AlsaToLog) == 0;
  }();
  static_cast<void>(routed);
}
}  // namespace

SdlAudioBackend::~SdlAudioBackend() { Shutdown(); }

bool SdlAudioBackend::Start(int requestedRate, RenderFn render) {
  // Build machines have no sound card; an explicit SDL_AUDIODRIVER still wins.
  const char* ci = std::getenv("CI");
  if (ci && *ci && !std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  RouteSdlLog();
  RouteAlsaLog();
  // The reasons are for debugging; the audio system says in one line that it plays silently.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Debug(std::string("SDL audio unavailable: ") + SDL_GetError());
    return false;
  }
  initialised_ = true;
  render_ = std::move(render);

  SDL_AudioSpec want{}, have{};
  want.freq = requestedRate > 0 ? requestedRate : AudioSystem::DefaultRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 11 ms at 48 kHz
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = this;
  // Any rate will do (the mixer follows it); format and channels are converted by SDL.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    Log::Debug(std::string("SDL audio device did not open: ") + SDL_GetError());
    Shutdown();
    return false;
  }
  rate_ = have.freq;
  blockSeconds_ = have.freq > 0 ? static_cast<double>(have.samples) / have.freq : 0;
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info("Audio: SDL driver " + std::string(driver ? driver : "?") + " at " + std::to_string(rate_) + " Hz");
  return true;
}

void SdlAudioBackend::Update(double) {
  if (device_ != 0 && !running_) {
    SDL_PauseAudioDevice(device_, 0);
    running_ = true;
  }
}

void SdlAudioBackend::Shutdown() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // returns once the callback thread has finished
    device_ = 0;
  }
  running_ = false;
  render_ = nullptr;
  if (initialised_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
  }
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int len) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  int frames = len / static_cast<int>(2 * sizeof(float));
  if (!backend->render_) {
    std::fill(out, out + frames * 2, 0.0f);
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  const auto last = backend->lastCallback_;
  backend->lastCallback_ = started;
  if (last != std::chrono::steady_clock::time_point{} &&
      std::chrono::duration<double>(started - last).count() > 2 * backend->blockSeconds_)
    ++backend->underruns_;
  backend->render_(RenderTarget{.Master = out}, frames);
  if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > backend->blockSeconds_)
    ++backend->underruns_;
  // Loud mixes clip here rather than wrapping around in the device's integer format.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::unique_ptr<AudioSystem> SdlAudioBackend::CreateAudioSystem(int requestedRate) {
  auto system = std::make_unique<AudioSystem>(std::make_unique<SdlAudioBackend>(), requestedRate);
  if (system->HasDevice()) return system;
  Log::Debug("Audio: falling back to the null output");
  return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>(NullAudioBackend::Modes::Advance),
                                       requestedRate);
}

}  // namespace tv
