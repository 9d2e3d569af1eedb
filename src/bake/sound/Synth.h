#pragma once
// The bake's synthesis kit: oscillators, noise, filters, envelopes, FM, a short reverb and the
// measurements the bake reports. Everything is deterministic for a given seed.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/data/SoundContent.h"

namespace tv::synth {

constexpr int Rate = 48000;
constexpr double Pi = 3.14159265358979323846;
using Mono = std::vector<float>;

int Frames(double seconds);
double Seconds(int frames);

// PCG32: small, fast, and the same numbers everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint32_t Next();
  double Uniform();  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  double Gauss();
  // A new generator for a part of a sound, so that parts do not shift each other's numbers.
  Rng Fork(uint64_t salt) const { return Rng(state_ ^ (salt * 0x9E3779B97F4A7C15ull)); }

 private:
  uint64_t state_, inc_;
};

// Band-limited oscillator (PolyBLEP): its phase advances by hz / Rate per sample.
class Osc {
 public:
  enum class Shape { Sine, Saw, Square, Triangle };
  explicit Osc(Shape shape, double phase = 0) : shape_(shape), phase_(phase) {}
  float Next(double hz);

 private:
  Shape shape_;
  double phase_;
};

class Noise {
 public:
  explicit Noise(uint64_t seed) : rng_(seed) {}
  float White();
  float Pink();   // -3 dB per octave
  float Brown();  // -6 dB per octave, kept away from drifting

 private:
  Rng rng_;
  double b_[7] = {};
  double brown_ = 0;
};

// RBJ biquads; the coefficients may be changed while running (sweeps).
class Biquad {
 public:
  static Biquad LowPass(double hz, double q = 0.7071);
  static Biquad HighPass(double hz, double q = 0.7071);
  static Biquad BandPass(double hz, double q);  // 0 dB at the centre
  static Biquad Peak(double hz, double q, double db);
  void SetLowPass(double hz, double q = 0.7071);
  void SetHighPass(double hz, double q = 0.7071);
  void SetBandPass(double hz, double q);
  float Process(float x);
  void Reset() { z1_ = z2_ = 0; }

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// Runs a filter over a whole signal.
void Filter(Mono& s, Biquad f);
// Steeper: the same filter twice.
void Filter2(Mono& s, const Biquad& f);
// For loops: runs round the signal twice and keeps the second pass, so the filter's state at the
// start is the one the end leaves and the loop stays seamless.
void FilterLoop(Mono& s, Biquad f);

// Envelopes over time in seconds.
double Adsr(double t, double attack, double decay, double sustain, double release, double held);
double Decay(double t, double tau);                              // e^(-t / tau) after 0, 0 before
double Attack(double t, double seconds);                         // 0 .. 1 along a smooth curve
double Window(double t, double start, double end, double fade);  // 1 inside, smooth edges

// Two-operator FM (a bell, an electric piano): the modulator at ratio × the carrier.
class Fm {
 public:
  Fm(double ratio, double index) : ratio_(ratio), index_(index) {}
  float Next(double hz, double indexScale = 1);

 private:
  double ratio_, index_;
  double carrier_ = 0, modulator_ = 0;
};

// A short stereo room: parallel combs into series all-passes, damped.
class Reverb {
 public:
  Reverb(double size, double damping, double wet);
  void Process(float inL, float inR, float& outL, float& outR);

 private:
  struct Line {
    std::vector<float> Buffer;
    size_t Pos = 0;
    float Store = 0;
  };
  std::vector<Line> combs_[2], allpasses_[2];
  double feedback_, damping_, wet_;
};

inline float SoftClip(float x, float drive = 1) { return std::tanh(drive * x) / std::tanh(drive); }

// Measurements and shaping.
double Rms(const Mono& s);
double Peak(const Mono& s);
double Db(double linear);
double FromDb(double db);
void Scale(Mono& s, double gain);
void Add(Mono& to, const Mono& from, double gain = 1, int offset = 0);
// Smooth fades at both ends (no click where the clip starts or ends).
void FadeEdges(Mono& s, double inSeconds, double outSeconds);
// s holds length + overlap frames; the tail is cross-faded into the head, leaving a seamless loop
// of length frames.
void CrossfadeLoop(Mono& s, int length);
// Band-limited (windowed sinc) change of sample rate.
Mono Resample(const Mono& s, int fromRate, int toRate);
// A frequency with a whole number of cycles in the loop's length.
double LoopHz(double hz, int frames);

// Reads the named numbers of a recipe; Finish names any that no one read.
class Params {
 public:
  Params(const SoundParams& values, std::string source) : values_(values), source_(std::move(source)) {}
  double Get(const char* name, double fallback);
  void Finish() const;  // throws std::runtime_error

 private:
  const SoundParams& values_;
  std::string source_;
  std::vector<std::string> used_;
};

}  // namespace tv::synth
