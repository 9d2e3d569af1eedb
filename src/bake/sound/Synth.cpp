/*
 * Signal building blocks at one fixed sample rate, and the measurements used to level and check
 * clips. Generators such as Osc, Noise, Fm and Reverb carry their state from sample to sample, so
 * one object has to be kept for the length of a sound. The functions on whole buffers mostly work
 * in place, while the envelopes are pure functions of time. Randomness comes from seeded Rng
 * objects, so the same seed and the same order of calls repeat the same numbers.
 */
#include "bake/sound/Synth.h"

#include <algorithm>
#include <stdexcept>

namespace tv::synth {

// Rounds to the nearest frame and gives at least 1, so a result can serve as a length or divisor:
// 0.05 s is 2400 frames, 0 s is 1.
int Frames(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * Rate))); }
double Seconds(int frames) { return static_cast<double>(frames) / Rate; }

// The increment must be odd for the generator to run through its full period, hence the low bit.
// The two calls to Next mix the seed into the state before a number is handed out.
Rng::Rng(uint64_t seed) : state_(0), inc_((seed << 1u) | 1u) {
  Next();
  state_ += 0x853C49E6748FEA9Bull ^ seed;
  Next();
}

uint32_t Rng::Next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ull + inc_;
  // The output comes from the state before the step: its high bits are folded down and then
  // rotated by the top five bits. The mask on the left shift matters when rot is 0, as shifting a
  // 32-bit value by 32 is undefined.
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::Uniform() { return Next() / 4294967296.0; }

double Rng::Gauss() {
  // Box-Muller: two uniform draws make one normal value. The floor keeps log away from zero and
  // limits the result to about 7.4 either way.
  const double u = std::max(Uniform(), 1e-12), v = Uniform();
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * Pi * v);
}

namespace {
// The correction that takes the step out of a naive edge (PolyBLEP).
double Blep(double t, double dt) {
  // t is the phase since the edge and dt the phase per sample. The correction is nonzero only
  // within one sample of the edge: it rises from 0 to 1 just before, jumps to -1 at the edge and
  // returns to 0 one sample later.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}
}  // namespace

float Osc::Next(double hz) {
  // The frequency may be negative, so its size is used here. Above half a cycle per sample the two
  // Blep ranges would overlap, hence the cap.
  const double dt = std::min(std::fabs(hz) / Rate, 0.5);
  double v = 0;
  switch (shape_) {
    case Shape::Sine: v = std::sin(2 * Pi * phase_); break;
    case Shape::Saw: v = 2 * phase_ - 1 - Blep(phase_, dt); break;
    case Shape::Square: {
      v = phase_ < 0.5 ? 1 : -1;
      // The rising edge is at phase 0 and the falling one at 0.5. Shifting the phase by half a
      // cycle lets the same correction serve the second edge, with its sign turned.
      v += Blep(phase_, dt);
      v -= Blep(std::fmod(phase_ + 0.5, 1.0), dt);
      break;
    }
    case Shape::Triangle: {
      // Its harmonics fall as 1/k²: the naive shape aliases too little to hear.
      v = phase_ < 0.5 ? 4 * phase_ - 1 : 3 - 4 * phase_;
      break;
    }
  }
  phase_ += hz / Rate;
  // floor wraps the phase into one cycle in both directions, and keeps it small so that long
  // sounds lose no precision.
  phase_ -= std::floor(phase_);
  return static_cast<float>(v);
}

float Noise::White() { return static_cast<float>(rng_.Uniform() * 2 - 1); }

float Noise::Pink() {
  const double w = White();
  // One white draw feeds several one-pole filters with staggered corners, whose sum approximates
  // the pink slope. b_[6] holds a share of the previous draw, so it must be updated after the sum.
  b_[0] = 0.99886 * b_[0] + w * 0.0555179;
  b_[1] = 0.99332 * b_[1] + w * 0.0750759;
  b_[2] = 0.96900 * b_[2] + w * 0.1538520;
  b_[3] = 0.86650 * b_[3] + w * 0.3104856;
  b_[4] = 0.55000 * b_[4] + w * 0.5329522;
  b_[5] = -0.7616 * b_[5] - w * 0.0168980;
  const double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362;
  b_[6] = w * 0.115926;
  return static_cast<float>(pink * 0.11);
}

float Noise::Brown() {
  // An integrator with a leak: dividing by 1.02 pulls the value towards zero, so with input within
  // 1 it stays within 1 itself, and the output within 3.5.
  brown_ = (brown_ + 0.02 * White()) / 1.02;
  return static_cast<float>(brown_ * 3.5);
}

// Dividing by a0 here spares Process the division. The delay state is left alone, so a sweep can
// change the filter mid-sound without restarting it.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

namespace {
struct Omega {
  double cosw, alpha;
};
Omega At(double hz, double q) {
  // The clamp holds the frequency between 10 Hz and 23520 Hz, just under half the sample rate,
  // where the filter formulas still hold. q must not be zero.
  const double w = 2 * Pi * std::clamp(hz, 10.0, Rate * 0.49) / Rate;
  return {std::cos(w), std::sin(w) / (2 * q)};
}
}  // namespace

void Biquad::SetLowPass(double hz, double q) {
  const auto [c, a] = At(hz, q);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}
void Biquad::SetHighPass(double hz, double q) {
  const auto [c, a] = At(hz, q);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}
void Biquad::SetBandPass(double hz, double q) {
  const auto [c, a] = At(hz, q);
  Set(a, 0, -a, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::LowPass(double hz, double q) {
  Biquad b;
  b.SetLowPass(hz, q);
  return b;
}
Biquad Biquad::HighPass(double hz, double q) {
  Biquad b;
  b.SetHighPass(hz, q);
  return b;
}
Biquad Biquad::BandPass(double hz, double q) {
  Biquad b;
  b.SetBandPass(hz, q);
  return b;
}
Biquad Biquad::Peak(double hz, double q, double db) {
  const auto [c, a] = At(hz, q);
  // g is the square root of the linear gain, because the centre's gain is g over 1 / g. For 3 dB,
  // g is 1.189 and the centre is raised by 1.413.
  const double g = std::pow(10.0, db / 40);
  Biquad b;
  b.Set(1 + a * g, -2 * c, 1 - a * g, 1 + a / g, -2 * c, 1 - a / g);
  return b;
}

float Biquad::Process(float x) {
  // Transposed direct form II.
  const double y = b0_ * x + z1_;
  // z1_ needs the old z2_, so these two updates cannot be swapped.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return static_cast<float>(y);
}

// The filter is a copy, so the caller's keeps its state and can be reused for another signal.
void Filter(Mono& s, Biquad f) {
  for (float& v : s) v = f.Process(v);
}
void Filter2(Mono& s, const Biquad& f) {
  Filter(s, f);
  Filter(s, f);
}

void FilterLoop(Mono& s, Biquad f) {
  for (float v : s) f.Process(v);
  for (float& v : s) v = f.Process(v);
}

double Adsr(double t, double attack, double decay, double sustain, double release, double held) {
  if (t < 0) return 0;
  auto level = [&](double u) {
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1 - (1 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < held) return level(t);
  // The release starts from the level reached at held, even in mid-attack, so there is no jump.
  // With attack 0.1, held 0.05 and release 0.2, it falls from 0.5 and passes 0.25 at t = 0.15.
  const double end = level(held);
  return t < held + release ? end * (1 - (t - held) / release) : 0;
}

double Decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }

double Attack(double t, double seconds) {
  if (t <= 0) return 0;
  if (t >= seconds) return 1;
  const double u = t / seconds;
  // Smoothstep: the slope is zero at both ends, so a fade starts and stops without a corner. The
  // two early returns also cover a length of 0, which would otherwise divide by zero.
  return u * u * (3 - 2 * u);
}

// Both fades lie inside start to end. If they overlap, their product does not reach 1.
double Window(double t, double start, double end, double fade) {
  return Attack(t - start, fade) * Attack(end - t, fade);
}

float Fm::Next(double hz, double indexScale) {
  const double m = std::sin(2 * Pi * modulator_);
  const double v = std::sin(2 * Pi * carrier_ + index_ * indexScale * m);
  carrier_ += hz / Rate;
  modulator_ += hz * ratio_ / Rate;
  carrier_ -= std::floor(carrier_);
  modulator_ -= std::floor(modulator_);
  return static_cast<float>(v);
}

Reverb::Reverb(double size, double damping, double wet)
    : feedback_(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)), damping_(damping), wet_(wet) {
  static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int passes[] = {556, 441, 341, 225};
  // The delay lengths are samples at 44100 Hz, rescaled to keep their times: 1116 becomes 1214.
  // The second channel's delays are 23 longer before scaling, which makes the two outputs differ.
  const double scale = static_cast<double>(Rate) / 44100;
  for (int c = 0; c < 2; ++c) {
    const int spread = c * 23;
    for (int n : combs) combs_[c].push_back(Line{std::vector<float>(static_cast<size_t>((n + spread) * scale), 0.0f)});
    for (int n : passes)
      allpasses_[c].push_back(Line{std::vector<float>(static_cast<size_t>((n + spread) * scale), 0.0f)});
  }
}

void Reverb::Process(float inL, float inR, float& outL, float& outR) {
  const float input = (inL + inR) * 0.015f;
  float out[2];
  for (int c = 0; c < 2; ++c) {
    float sum = 0;
    for (Line& l : combs_[c]) {
      const float y = l.Buffer[l.Pos];
      // A one-pole low-pass inside the feedback path, so high tones fade faster than low ones as
      // damping grows.
      l.Store = static_cast<float>(y * (1 - damping_) + l.Store * damping_);
      l.Buffer[l.Pos] = static_cast<float>(input + l.Store * feedback_);
      l.Pos = (l.Pos + 1) % l.Buffer.size();
      sum += y;
    }
    for (Line& l : allpasses_[c]) {
      const float y = l.Buffer[l.Pos];
      // The buffer takes the incoming sum, so it has to be written before sum is replaced by this
      // stage's output for the next one.
      l.Buffer[l.Pos] = sum + y * 0.5f;
      l.Pos = (l.Pos + 1) % l.Buffer.size();
      sum = y - sum;
    }
    out[c] = sum;
  }
  outL = static_cast<float>(inL + wet_ * out[0]);
  outR = static_cast<float>(inR + wet_ * out[1]);
}

double Rms(const Mono& s) {
  double e = 0;
  for (float v : s) e += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(e / static_cast<double>(s.size()));
}

double Peak(const Mono& s) {
  double p = 0;
  for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

// Silence reads as -200 dB instead of minus infinity, which keeps later differences finite.
double Db(double linear) { return linear > 0 ? 20 * std::log10(linear) : -200; }
double FromDb(double db) { return std::pow(10.0, db / 20); }

void Scale(Mono& s, double gain) {
  for (float& v : s) v = static_cast<float>(v * gain);
}

void Add(Mono& to, const Mono& from, double gain, int offset) {
  for (size_t i = 0; i < from.size(); ++i) {
    // Samples that land outside the target are dropped and it does not grow, so the caller must
    // size it first.
    const long k = static_cast<long>(i) + offset;
    if (k >= 0 && k < static_cast<long>(to.size())) to[static_cast<size_t>(k)] += static_cast<float>(from[i] * gain);
  }
}

void FadeEdges(Mono& s, double inSeconds, double outSeconds) {
  const int n = static_cast<int>(s.size());
  const int in = std::min(n, Frames(inSeconds)), out = std::min(n, Frames(outSeconds));
  // The first and last samples end up at exactly 0. In a clip shorter than both fades together,
  // the middle is scaled by both.
  for (int i = 0; i < in; ++i) s[static_cast<size_t>(i)] *= static_cast<float>(Attack(i, in));
  for (int i = 0; i < out; ++i) s[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(Attack(i, out));
}

void CrossfadeLoop(Mono& s, int length) {
  // The new first sample is almost wholly the one that used to follow frame length - 1, so the
  // wrap continues the old signal. The overlap must not exceed length.
  const int overlap = static_cast<int>(s.size()) - length;
  for (int i = 0; i < overlap; ++i) {
    // Equal power: the two halves are unrelated noise.
    const double u = (i + 0.5) / overlap;
    const double in = std::sin(0.5 * Pi * u), out = std::cos(0.5 * Pi * u);
    s[static_cast<size_t>(i)] =
        static_cast<float>(s[static_cast<size_t>(i)] * in + s[static_cast<size_t>(length + i)] * out);
  }
  s.resize(static_cast<size_t>(length));
}

Mono Resample(const Mono& s, int fromRate, int toRate) {
  if (fromRate == toRate) return s;
  const double ratio = static_cast<double>(fromRate) / toRate;
  // When going down in rate, the cutoff drops with it so that tones the new rate cannot hold do
  // not alias: 96000 to 48000 gives 0.475 of the input's band.
  const double cutoff = std::min(1.0, 1 / ratio) * 0.95;
  constexpr int Taps = 24;
  const size_t n = static_cast<size_t>(std::ceil(static_cast<double>(s.size()) / ratio));
  Mono out(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * ratio;
    const long centre = static_cast<long>(std::floor(t));
    double acc = 0;
    for (long k = centre - Taps + 1; k <= centre + Taps; ++k) {
      if (k < 0 || k >= static_cast<long>(s.size())) continue;
      const double x = t - static_cast<double>(k);
      const double arg = Pi * x * cutoff;
      const double sinc = std::fabs(arg) < 1e-9 ? 1 : std::sin(arg) / arg;
      const double window = 0.5 + 0.5 * std::cos(Pi * x / Taps);
      // The sinc is tapered to zero at 24 input samples either side, and the cutoff factor keeps
      // the level unchanged. Positions beyond the signal count as silence.
      acc += s[static_cast<size_t>(k)] * sinc * window * cutoff;
    }
    out[i] = static_cast<float>(acc);
  }
  return out;
}

double LoopHz(double hz, int frames) {
  const double length = Seconds(frames);
  // Over a 2 s loop, 100.3 Hz is 200.6 cycles, rounded to 201, so 100.5 Hz comes back. At least
  // one cycle is kept, so very low frequencies are raised instead of becoming 0.
  return std::max(1.0, std::round(hz * length)) / length;
}

double Params::Get(const char* name, double fallback) {
  // The name is noted even when the recipe leaves it out. Finish compares against this list, so it
  // belongs after the last Get.
  used_.emplace_back(name);
  const auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

void Params::Finish() const {
  for (const auto& [name, value] : values_)
    if (std::find(used_.begin(), used_.end(), name) == used_.end())
      throw std::runtime_error(source_ + ": Params." + name + " is not a parameter of this recipe");
}

}  // namespace tv::synth
