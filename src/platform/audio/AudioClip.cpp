/*
 * Makes audio clips, which are interleaved float samples with a channel count and a rate, from WAV
 * data, from given samples or from formulas. DecodeWav passes WAV bytes through WalkChunks,
 * CheckEncoding and ConvertSamples, and reports only through its arguments. LoadWav and ParseWav
 * add logging around it, while LoadWavFiles calls it from several threads. The synthesizers share
 * CheckSynth and FrameCount and produce mono clips. Input that is refused gives a null clip.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"

namespace tv {

namespace {

constexpr int MaxRate = 384000;
constexpr int MaxChannels = 2;
constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would not
  // fit when shifted by 24.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Returns null so that callers can log, report and leave in one statement; error may be null.
std::shared_ptr<const AudioClip> Fail(const std::string& name, const std::string& why, std::string* error) {
  Log::Error("Audio clip \"" + name + "\" rejected: " + why);
  if (error) *error = why;
  return nullptr;
}

bool ValidShape(int channels, int frequency) {
  return channels >= 1 && channels <= MaxChannels && frequency > 0 && frequency <= MaxRate;
}

}  // namespace

namespace {
// In one read: clips are megabytes, and a character at a time is slow.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
  // Opened at its end, so the position is the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    why = "file cannot be opened";
    return false;
  }
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1. Clamping keeps that from becoming an enormous resize, and the test
  // below then reports it.
  bytes.resize(static_cast<size_t>(std::max<std::streamoff>(size, 0)));
  in.seekg(0);
  if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    why = "file cannot be read";
    return false;
  }
  return true;
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadFile(path, bytes, why)) return Fail(path, why, error);
  return ParseWav(bytes, path, error);
}

std::vector<AudioClip::FileResult> AudioClip::LoadWavFiles(const std::vector<std::string>& paths) {
  std::vector<FileResult> out(paths.size());
  // Threads draw indices from this counter, so each path goes to one thread and out[i] needs no
  // lock. Results keep the order of paths whichever thread finishes first.
  std::atomic<size_t> next{0};
  auto work = [&] {
    // One buffer per thread, reused from file to file to save allocations.
    std::vector<uint8_t> bytes;
    std::vector<std::string> mended;
    for (size_t i = next++; i < paths.size(); i = next++)
      if (ReadFile(paths[i], bytes, out[i].Error)) out[i].Clip = DecodeWav(bytes, paths[i], &out[i].Error, &mended);
  };
  std::vector<std::thread> pool;
  // hardware_concurrency may return 0 when it cannot tell, which the clamp turns into 1; 16 cores
  // give 4.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // Starts at 1 because the calling thread works too: two files need one extra thread.
  for (unsigned t = 1; t < threads && t < paths.size(); ++t) pool.emplace_back(work);
  work();
  // The workers write into out, so all must have ended before it is returned.
  for (std::thread& t : pool) t.join();
  return out;
}

namespace {
// What the chunk walk found: the format fields and where the samples lie.
struct WavLayout {
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
};

// Empty when the chunks up to the data chunk hold together, else why not.
std::string WalkChunks(std::span<const uint8_t> bytes, WavLayout& w) {
  const size_t size = bytes.size();
  const uint8_t* d = bytes.data();
  if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return "not a RIFF WAVE file";
  // The RIFF size field is often wrong in the wild; the real bound is the buffer.
  size_t pos = 12;
  // Fewer than 8 bytes left cannot hold a chunk header and end the walk.
  while (pos + 8 <= size) {
    const uint8_t* chunk = d + pos;
    uint64_t chunkSize = U32(chunk + 4);
    size_t body = pos + 8;
    // Measured against what remains, so a claimed size of 0xFFFFFFFF in a small file is refused
    // here and the reads below stay inside the buffer.
    if (chunkSize > size - body)
      return std::string("chunk \"") + std::string(reinterpret_cast<const char*>(chunk), 4) +
             "\" runs past the end of the file";
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) return "format chunk too short";
      w.format = U16(d + body);
      w.channels = U16(d + body + 2);
      w.rate = U32(d + body + 4);
      w.blockAlign = U16(d + body + 12);
      w.bits = U16(d + body + 14);
      if (w.format == FormatExtensible) {
        // The sub-format read below lies at offset 24, outside the 16 bytes checked so far.
        if (chunkSize < 40) return "extensible format chunk too short";
        w.format = U16(d + body + 24);  // the sub-format GUID starts with the plain format code
      }
      w.haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The walk stops at the data chunk, so a format chunk behind it would not be seen.
      if (!w.haveFormat) return "data chunk before the format chunk";
      w.data = d + body;
      w.dataSize = static_cast<size_t>(chunkSize);
      break;
    }
    // A 5-byte chunk at 12 has its body at 20, and the next chunk starts at 20 + 5 + 1 = 26. A
    // missing pad byte at the end of the file only ends the loop.
    pos = body + static_cast<size_t>(chunkSize) + (chunkSize & 1);  // chunks are padded to even sizes
  }
  // Also reached when no format or data chunk was found; CheckEncoding catches that.
  return "";
}

// Empty when the game can play what the chunks describe, else why not.
std::string CheckEncoding(const WavLayout& w) {
  if (!w.haveFormat) return "no format chunk";
  if (!w.data) return "no data chunk";
  if (!(w.format == FormatPcm && w.bits == 16) && !(w.format == FormatFloat && w.bits == 32))
    return "unsupported encoding (format " + std::to_string(w.format) + ", " + std::to_string(w.bits) +
           " bits); only 16-bit PCM and 32-bit float are read";
  if (w.channels < 1 || w.channels > MaxChannels)
    return std::to_string(w.channels) + " channels; only mono and stereo are read";
  if (w.rate == 0 || w.rate > MaxRate) return "sample rate " + std::to_string(w.rate) + " out of range";
  // ConvertSamples steps by sample size alone, so frames must be packed: 16-bit stereo needs 4.
  // This also rules out a zero divisor in the next line.
  if (w.blockAlign != w.channels * (w.bits / 8)) return "block alignment does not match the format";
  if (w.dataSize / w.blockAlign == 0) return "no audio frames";
  return "";
}

// Non-finite float samples become silence (nonFinite says so).
std::vector<float> ConvertSamples(const WavLayout& w, size_t count, bool& nonFinite) {
  std::vector<float> samples(count);
  if (w.format == FormatPcm) {
    // Dividing by 32768 maps the bytes 00 80, which are -32768, to exactly -1, and 32767 to just
    // under 1.
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<float>(static_cast<int16_t>(U16(w.data + 2 * i))) / 32768.0f;
    return samples;
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    uint32_t raw = U32(w.data + 4 * i);
    float v;
    // Copies the bit pattern into the float; a cast would convert the integer's value instead.
    std::memcpy(&v, &raw, sizeof v);
    if (!std::isfinite(v)) {
      nonFinite = true;
      v = 0.0f;
    }
    samples[i] = v;
  }
  return samples;
}
}  // namespace

// Both error and warnings may be null. Warnings tell of data that was altered but still gives a
// clip.
std::shared_ptr<const AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> bytes, const std::string& name,
                                                      std::string* error, std::vector<std::string>* warnings) {
  WavLayout w;
  std::string why = WalkChunks(bytes, w);
  if (why.empty()) why = CheckEncoding(w);
  if (!why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  // Whole frames only: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are dropped.
  const size_t frames = w.dataSize / w.blockAlign;
  if (w.dataSize % w.blockAlign != 0 && warnings)
    warnings->push_back("data ends inside a frame; the partial frame is dropped");
  bool nonFinite = false;
  // The count is in samples, not frames, hence the factor for the channels.
  std::vector<float> samples = ConvertSamples(w, frames * w.channels, nonFinite);
  if (nonFinite && warnings) warnings->push_back("non-finite samples replaced by silence");
  return std::make_shared<const AudioClip>(name, std::move(samples), w.channels, static_cast<int>(w.rate));
}

std::shared_ptr<const AudioClip> AudioClip::ParseWav(std::span<const uint8_t> bytes, const std::string& name,
                                                     std::string* error) {
  std::string why;
  std::vector<std::string> warnings;
  // The reason goes into a local string, so it is logged even when the caller passed no error.
  auto clip = DecodeWav(bytes, name, &why, &warnings);
  for (const std::string& w : warnings) Log::Warning("Audio clip \"" + name + "\": " + w);
  if (!clip) return Fail(name, why, error);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                        int frequency) {
  if (!ValidShape(channels, frequency)) return Fail(name, "bad channel count or sample rate", nullptr);
  // Five samples in stereo would leave half a frame and are refused.
  if (interleaved.empty() || interleaved.size() % static_cast<size_t>(channels) != 0)
    return Fail(name, "sample count is not a whole number of frames", nullptr);
  for (float& v : interleaved)
    if (!std::isfinite(v)) v = 0.0f;
  return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved), channels, frequency);
}

namespace {

// At least one frame, so LoopFrequency never divides by a zero length.
int FrameCount(float seconds, int rate) { return std::max(1, static_cast<int>(std::lround(seconds * rate))); }

// A frequency that fits a whole number of cycles into the clip, so looping it is seamless.
double LoopFrequency(double frequency, int frames, int rate) {
  // With 22050 frames at 44100 Hz the clip lasts 0.5 s; 100.3 Hz would make 50.15 cycles, is
  // rounded to 50 and becomes 100 Hz. The minimum of one cycle means that even 0 Hz yields a tone.
  double length = static_cast<double>(frames) / rate;
  double cycles = std::max(1.0, std::round(frequency * length));
  return cycles / length;
}

float Wave(AudioClip::Waveform w, double phase) {  // phase in cycles
  // floor rather than truncation keeps f from 0 up to 1 for negative phases too.
  double f = phase - std::floor(phase);
  switch (w) {
    case AudioClip::Waveform::Sine: return static_cast<float>(std::sin(2.0 * M_PI * f));
    case AudioClip::Waveform::Square: return f < 0.5 ? 1.0f : -1.0f;
    // Rises from -1 at f = 0 to 1 at f = 0.5 and falls back, so both halves meet without a jump.
    case AudioClip::Waveform::Triangle: return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
    case AudioClip::Waveform::Sawtooth: return static_cast<float>(2.0 * f - 1.0);
  }
  return 0.0f;
}

bool CheckSynth(const std::string& name, float seconds, int rate) {
  // Written as a negated comparison so that NaN is refused as well. The limits also keep the frame
  // count within an int: 600 s at 384000 Hz is 230,400,000.
  if (!(seconds > 0.0f) || seconds > 600.0f || rate <= 0 || rate > MaxRate) {
    Log::Error("Audio clip \"" + name + "\": cannot synthesize " + std::to_string(seconds) + " s at " +
               std::to_string(rate) + " Hz");
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::SynthesizeTone(std::string name, float frequency, float seconds,
                                                           Waveform wave, float amplitude, int sampleRate) {
  if (!CheckSynth(name, seconds, sampleRate)) return nullptr;
  int frames = FrameCount(seconds, sampleRate);
  double f = LoopFrequency(std::fabs(frequency), frames, sampleRate);
  std::vector<float> s(frames);
  // The phase is computed afresh from i, not summed up, so rounding errors do not build up towards
  // the loop point.
  for (int i = 0; i < frames; ++i) s[i] = amplitude * Wave(wave, f * i / sampleRate);
  return std::make_shared<const AudioClip>(std::move(name), std::move(s), 1, sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::SynthesizeNoise(std::string name, float seconds, float cutoff,
                                                            float amplitude, uint32_t seed, int sampleRate) {
  if (!CheckSynth(name, seconds, sampleRate)) return nullptr;
  int frames = FrameCount(seconds, sampleRate);
  // The generator below would stay at zero for ever if it started there. The same seed gives the
  // same noise.
  uint32_t x = seed ? seed : 0x9E3779B9u;
  // The coefficient of a one-pole low-pass filter: 1000 Hz at 44100 Hz gives about 0.13, so each
  // sample moves 13 % of the way to the new noise value. A cutoff of zero or less gives 1, which
  // leaves the noise unfiltered.
  float alpha = cutoff > 0.0f ? 1.0f - std::exp(-2.0f * Mathf::Pi * cutoff / sampleRate) : 1.0f;
  std::vector<float> s(frames);
  // peak starts just above zero because the normalisation divides by it.
  float y = 0.0f, peak = 1e-6f;
  for (int i = 0; i < frames; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Maps the 32-bit range onto -1 to 1.
    float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
    y += alpha * (white - y);
    s[i] = y;
    peak = std::max(peak, std::fabs(y));
  }
  // Filtering lowers the level; normalise so the amplitude means the same for every cutoff.
  for (float& v : s) v *= amplitude / peak;
  return std::make_shared<const AudioClip>(std::move(name), std::move(s), 1, sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::SynthesizeEngineHum(std::string name, float baseFrequency, float seconds,
                                                                float amplitude, int sampleRate) {
  if (!CheckSynth(name, seconds, sampleRate)) return nullptr;
  int frames = FrameCount(seconds, sampleRate);
  double f = LoopFrequency(std::fabs(baseFrequency), frames, sampleRate);
  // The swell in volume must also fit whole cycles or the loop would jump: 2 s hold 8 cycles at 4
  // Hz, while 0.1 s gets one cycle, at 10 Hz.
  double throb = LoopFrequency(4.0, frames, sampleRate);
  std::vector<float> s(frames);
  const double harmonics[] = {1.0, 0.5, 0.33, 0.2, 0.12};
  double norm = 0;
  // The weights add up to 2.15; dividing by that keeps the sum of the sines within -1 to 1.
  for (double h : harmonics) norm += h;
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / sampleRate;
    double v = 0;
    // The overtones are whole multiples of f, so they close at the loop point along with it.
    for (int h = 0; h < 5; ++h) v += harmonics[h] * std::sin(2.0 * M_PI * f * (h + 1) * t);
    // Swings between 0.6 and 1, so the result never exceeds the amplitude.
    double env = 0.8 + 0.2 * std::sin(2.0 * M_PI * throb * t);
    s[i] = static_cast<float>(amplitude * env * v / norm);
  }
  return std::make_shared<const AudioClip>(std::move(name), std::move(s), 1, sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::SynthesizeChirp(std::string name, float fromFrequency, float toFrequency,
                                                            float seconds, float amplitude, int sampleRate) {
  if (!CheckSynth(name, seconds, sampleRate)) return nullptr;
  int frames = FrameCount(seconds, sampleRate);
  std::vector<float> s(frames);
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    // Runs from 0 to just under 1 over the clip.
    double k = static_cast<double>(i) / frames;
    double freq = fromFrequency + (toFrequency - fromFrequency) * k;
    // The frequency changes with each sample, so the phase has to be summed up; multiplying the
    // current frequency by the time would sweep too far.
    phase += freq / sampleRate;
    // Decays to about 2 % at the end. The second factor fades in over the first 2 ms, about 88
    // samples at 44100 Hz.
    double env = std::exp(-4.0 * k) * std::min(1.0, i / (0.002 * sampleRate));  // no click at the start
    s[i] = static_cast<float>(amplitude * env * std::sin(2.0 * M_PI * phase));
  }
  return std::make_shared<const AudioClip>(std::move(name), std::move(s), 1, sampleRate);
}

}  // namespace tv
