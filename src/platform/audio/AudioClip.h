#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tv {

// Decoded sound: interleaved float frames (one or two channels) at a sample rate. Clips never
// change after creation, so the mixing thread may read them while the game holds them too.
class AudioClip {
 public:
  enum class Waveform { Sine, Square, Triangle, Sawtooth };

  // WAV: 16-bit integer or 32-bit float PCM, mono or stereo. Malformed or unsupported files
  // give null, an error line naming the clip, and the reason in *error when asked.
  static std::shared_ptr<const AudioClip> LoadWav(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<const AudioClip> ParseWav(std::span<const uint8_t> bytes, const std::string& name,
                                                   std::string* error = nullptr);
  // The same without a log line, for worker threads: the reason in *error, what was mended in
  // *warnings.
  static std::shared_ptr<const AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& name,
                                                    std::string* error, std::vector<std::string>* warnings);
  // Reads and decodes many WAV files on a few worker threads (the game's clips are tens of
  // megabytes). Nothing is logged: each result holds its clip or why there is none.
  struct FileResult {
    std::shared_ptr<const AudioClip> Clip;
    std::string Error;
  };
  static std::vector<FileResult> LoadWavFiles(const std::vector<std::string>& paths);
  // Interleaved samples; null (with an error line) for bad shapes.
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                      int frequency);

  // Generated sounds for the game until baked ones exist. Loopable ones end where they begin.
  static std::shared_ptr<const AudioClip> SynthesizeTone(std::string name, float frequency, float seconds,
                                                         Waveform wave = Waveform::Sine, float amplitude = 0.5f,
                                                         int sampleRate = 44100);
  // White noise through a one-pole low-pass (cutoff in Hz; 0 keeps it white), seeded.
  static std::shared_ptr<const AudioClip> SynthesizeNoise(std::string name, float seconds, float cutoff = 0.0f,
                                                          float amplitude = 0.5f, uint32_t seed = 1,
                                                          int sampleRate = 44100);
  // A propeller engine's hum: a base tone with harmonics and a slow throb, looping seamlessly.
  static std::shared_ptr<const AudioClip> SynthesizeEngineHum(std::string name, float baseFrequency = 90.0f,
                                                              float seconds = 2.0f, float amplitude = 0.5f,
                                                              int sampleRate = 44100);
  // A short decaying chirp between two pitches (pickups, clicks).
  static std::shared_ptr<const AudioClip> SynthesizeChirp(std::string name, float fromFrequency, float toFrequency,
                                                          float seconds, float amplitude = 0.5f,
                                                          int sampleRate = 44100);

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  int Frames() const { return static_cast<int>(samples_.size() / static_cast<size_t>(channels_)); }
  float Length() const { return static_cast<float>(Frames()) / static_cast<float>(frequency_); }
  const std::vector<float>& Samples() const { return samples_; }
  float Sample(int frame, int channel) const { return samples_[static_cast<size_t>(frame) * channels_ + channel]; }

  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
      : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), frequency_(frequency) {}

 private:
  std::string name_;
  std::vector<float> samples_;
  int channels_;
  int frequency_;
};

}  // namespace tv
