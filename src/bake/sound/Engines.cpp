// Engine loops by family and size, and wind loops by size. Every part is periodic over the loop
// (tones on whole cycles, pulses on whole periods, filters run round twice), so the loops have no
// seam without a cross-fade.
#include <algorithm>
#include <stdexcept>

#include "bake/sound/SoundBake.h"
#include "bake/sound/Synth.h"

namespace tv {

namespace {
using namespace synth;

struct Engine {
  Params& P;
  Rng& Random;
  int N;
  double Weight;  // the roster's 0 .. 1
};

void AddCircular(Mono& s, long at, double v) {
  const long n = static_cast<long>(s.size());
  s[static_cast<size_t>(((at % n) + n) % n)] += static_cast<float>(v);
}

// A periodic tone with gentle random drift in pitch (whole cycles of drift too).
Mono Tone(int n, double hz, double amp, Rng& rng, double drift = 0.002) {
  Mono s(static_cast<size_t>(n));
  const double f = LoopHz(hz, n), wobble = LoopHz(rng.Range(0.2, 0.6), n), phase = rng.Uniform();
  double ph = rng.Uniform();
  for (int i = 0; i < n; ++i) {
    const double t = Seconds(i);
    // Deviation integrates to whole cycles: the wobble's integral over the loop is zero.
    ph += f * (1 + drift * std::sin(2 * Pi * (wobble * t + phase))) / Rate;
    s[static_cast<size_t>(i)] = static_cast<float>(amp * std::sin(2 * Pi * ph));
  }
  return s;
}

Mono NoiseLoop(int n, uint64_t seed, bool pink) {
  Noise noise(seed);
  Mono s(static_cast<size_t>(n));
  for (int k = 0; k < 2; ++k)  // the pink filter's state settles on the first round
    for (float& v : s) v = pink ? noise.Pink() : noise.White();
  return s;
}

// Piston firing: damped resonant pulses on whole periods with a seeded roughness.
Mono Pistons(const Engine& e, double fireHz, double exhaustHz, double rough, double amp) {
  Mono s(static_cast<size_t>(e.N));
  const double f = LoopHz(fireHz, e.N);
  const int pulses = static_cast<int>(std::lround(f * Seconds(e.N)));
  const int len = Frames(0.03);
  for (int k = 0; k < pulses; ++k) {
    const double a = amp * (1 + rough * 0.25 * e.Random.Gauss());
    const long at = static_cast<long>(std::lround((k + rough * 0.03 * e.Random.Gauss()) * Rate / f));
    for (int i = 0; i < len; ++i) {
      const double t = Seconds(i);
      const double v = std::sin(2 * Pi * exhaustHz * t) * Decay(t, 0.004) +
                       0.7 * std::sin(2 * Pi * exhaustHz * 0.45 * t) * Decay(t, 0.008);
      AddCircular(s, at + i, a * v * Attack(t, 0.0006));
    }
  }
  return s;
}

// A propeller: blade passes chopping broadband air, with their own low buzz.
Mono Propeller(const Engine& e, double bladeHz, double amp) {
  const double f = LoopHz(bladeHz, e.N);
  Mono air = NoiseLoop(e.N, e.Random.Next(), true);
  FilterLoop(air, Biquad::LowPass(2500));
  for (int i = 0; i < e.N; ++i) {
    const double chop = 0.5 + 0.5 * std::cos(2 * Pi * f * Seconds(i));
    air[static_cast<size_t>(i)] *= static_cast<float>(amp * (0.35 + 0.65 * chop * chop));
  }
  for (int h = 1; h <= 6; ++h) Add(air, Tone(e.N, f * h, amp * 0.5 / h, e.Random, 0.001));
  return air;
}

Mono SingleProp(const Engine& e, double rpmScale = 1) {
  const double rpm = e.P.Get("Rpm", 2400) * rpmScale, cylinders = e.P.Get("Cylinders", 4),
               blades = e.P.Get("Blades", 2);
  const double exhaust = e.P.Get("Exhaust", 320) * (1.2 - 0.5 * e.Weight), rough = e.P.Get("Rough", 1);
  Mono s = Pistons(e, rpm / 60 * cylinders / 2, exhaust, rough, 1.0);
  Add(s, Propeller(e, rpm / 60 * blades, e.P.Get("Prop", 0.5)));
  return s;
}

Mono TwinProp(const Engine& e) {
  // Two engines a touch apart: the slow beat of unsynchronised propellers.
  const double beat = e.P.Get("Beat", 0.5), rpm = e.P.Get("Rpm", 2300);
  Mono s = SingleProp(e);
  const double fire = rpm / 60 * e.P.Get("Cylinders", 4) / 2;
  Add(s, SingleProp(e, (fire + beat) / fire), 0.9);
  return s;
}

Mono Turboprop(const Engine& e) {
  const double rpm = e.P.Get("PropRpm", 1100), blades = e.P.Get("Blades", 4);
  Mono s = Propeller(e, rpm / 60 * blades, e.P.Get("Prop", 0.8));
  Mono roar = NoiseLoop(e.N, e.Random.Next(), true);
  FilterLoop(roar, Biquad::BandPass(e.P.Get("Roar", 650) * (1.2 - 0.4 * e.Weight), 0.5));
  Add(s, roar, 0.8);
  Add(s, Tone(e.N, e.P.Get("Whine", 3100), e.P.Get("WhineLevel", 0.12), e.Random, 0.003));
  Add(s, Tone(e.N, e.P.Get("Compressor", 1250), 0.08, e.Random, 0.004));
  return s;
}

// Jet roar: broadband, with a rumble under it.
Mono Roar(const Engine& e, double centre, double rumble) {
  Mono s = NoiseLoop(e.N, e.Random.Next(), true);
  FilterLoop(s, Biquad::BandPass(centre, 0.45));
  Mono low = NoiseLoop(e.N, e.Random.Next(), false);
  FilterLoop(low, Biquad::LowPass(260));
  FilterLoop(low, Biquad::LowPass(260));
  Add(s, low, rumble);
  return s;
}

// A fan's blade-pass tone, roughened by a narrow band of noise around it.
Mono Fan(const Engine& e, double hz, double amp) {
  Mono s = Tone(e.N, hz, amp, e.Random, 0.004);
  Mono band = NoiseLoop(e.N, e.Random.Next(), false);
  FilterLoop(band, Biquad::BandPass(hz, 12));
  Add(s, band, amp * 2.5);
  if (hz * 2 < 7500) Add(s, Tone(e.N, hz * 2, amp * 0.35, e.Random, 0.004));
  return s;
}

Mono Jet(const Engine& e) {
  Mono s = Roar(e, e.P.Get("Roar", 800) * (1.2 - 0.4 * e.Weight), e.P.Get("Rumble", 0.8));
  Add(s, Fan(e, e.P.Get("Fan", 2200), e.P.Get("FanLevel", 0.12)));
  Add(s, Tone(e.N, e.P.Get("Whine", 4800), e.P.Get("WhineLevel", 0.03), e.Random, 0.003));
  const double crackle = e.P.Get("Crackle", 0);
  if (crackle > 0) {
    Mono pops(static_cast<size_t>(e.N));
    for (int k = 0; k < static_cast<int>(40 * Seconds(e.N)); ++k)
      pops[e.Random.Next() % pops.size()] = static_cast<float>(e.Random.Gauss());
    FilterLoop(pops, Biquad::BandPass(1800, 1.5));
    Add(s, pops, crackle);
  }
  return s;
}

Mono Jumbo(const Engine& e) {
  Mono s = Roar(e, e.P.Get("Roar", 420), e.P.Get("Rumble", 1.2));
  const double fan = e.P.Get("Fan", 1500), spread = e.P.Get("Spread", 0.006), level = e.P.Get("FanLevel", 0.06);
  for (double k : {0.0, 1.0, -0.7, 1.6}) Add(s, Fan(e, fan * (1 + spread * k), level));
  // Buzz-saw: the shaft's many harmonics when the fan tips go supersonic.
  const double shaft = e.P.Get("Shaft", 55), buzz = e.P.Get("Buzz", 0.03);
  for (int h = 8; h <= 40; ++h) Add(s, Tone(e.N, shaft * h, buzz * 8.0 / h, e.Random, 0.0005));
  return s;
}

Mono FlyingWing(const Engine& e) {
  Mono s = NoiseLoop(e.N, e.Random.Next(), true);
  const double air = e.P.Get("Air", 900), sweep = LoopHz(e.P.Get("Sweep", 0.25), e.N);
  Biquad a, b;
  for (int round = 0; round < 2; ++round) {
    Mono out(s.size());
    for (int i = 0; i < e.N; ++i) {
      const double t = Seconds(i), m = 1 + 0.25 * std::sin(2 * Pi * sweep * t);
      if (i % 32 == 0) {
        a.SetBandPass(air * m, 1.2);
        b.SetBandPass(air * 2.3 / m, 1.5);
      }
      out[static_cast<size_t>(i)] = a.Process(s[static_cast<size_t>(i)]) + 0.6f * b.Process(s[static_cast<size_t>(i)]);
    }
    if (round == 1) s = std::move(out);
  }
  Mono low = NoiseLoop(e.N, e.Random.Next(), false);
  FilterLoop(low, Biquad::LowPass(180));
  FilterLoop(low, Biquad::LowPass(180));
  Add(s, low, e.P.Get("Rumble", 0.9));
  Mono tone = Tone(e.N, e.P.Get("Tone", 2600), e.P.Get("ToneLevel", 0.05), e.Random, 0.002);
  const double throb = LoopHz(e.P.Get("Throb", 3), e.N);
  for (int i = 0; i < e.N; ++i)
    tone[static_cast<size_t>(i)] *= static_cast<float>(0.6 + 0.4 * std::sin(2 * Pi * throb * Seconds(i)));
  Add(s, tone);
  return s;
}
}  // namespace

BakedClip MakeEngine(const EngineRecipe& r, const PlaneInternalData& plane, const SoundRecipes& all) {
  Params p(r.Params, r.Source);
  Rng rng(r.Seed);
  Engine e{p, rng, Frames(all.EngineSeconds), std::clamp(static_cast<double>(plane.Weight), 0.0, 1.0)};
  Mono s;
  if (r.Family == "SingleProp")
    s = SingleProp(e);
  else if (r.Family == "TwinProp")
    s = TwinProp(e);
  else if (r.Family == "Turboprop")
    s = Turboprop(e);
  else if (r.Family == "Jet")
    s = Jet(e);
  else if (r.Family == "Jumbo")
    s = Jumbo(e);
  else if (r.Family == "FlyingWing")
    s = FlyingWing(e);
  else
    throw std::runtime_error(r.Source + ": no engine family " + r.Family);
  // Little above 8 kHz: at double speed it all moves up an octave.
  FilterLoop(s, Biquad::HighPass(35));
  FilterLoop(s, Biquad::LowPass(p.Get("Cutoff", 6500)));
  FilterLoop(s, Biquad::LowPass(7500));
  p.Finish();
  return BakedClip{.Name = EngineClipName(r.ID),
                   .Channels = 1,
                   .Samples = std::move(s),
                   .Loop = true,
                   .Level = all.EngineLevel,
                   .Note = "family=" + r.Family};
}

BakedClip MakeWind(const WindRecipe& r, const SoundRecipes& all) {
  Params p(r.Params, r.Source);
  Rng rng(r.Seed);
  const int n = Frames(all.WindSeconds);
  const double centre = p.Get("Centre", 900), hiss = p.Get("Hiss", 0.3), rumble = p.Get("Rumble", 0.3);
  // Gusts: a few slow swells on whole cycles of the loop.
  double f[4], phase[4];
  for (int k = 0; k < 4; ++k) {
    f[k] = LoopHz(rng.Range(0.12, 0.7), n);
    phase[k] = rng.Uniform();
  }
  auto gust = [&](double t) {
    double g = 0;
    for (int k = 0; k < 4; ++k) g += std::sin(2 * Pi * (f[k] * t + phase[k])) / (k + 1);
    return 0.5 + 0.5 * std::tanh(1.2 * g);
  };
  Mono air = NoiseLoop(n, rng.Next(), true), high = NoiseLoop(n, rng.Next(), false);
  Mono s(static_cast<size_t>(n));
  Biquad band, top = Biquad::BandPass(4200, 0.7);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < n; ++i) {
      const double t = Seconds(i), g = gust(t);
      if (i % 32 == 0) band.SetBandPass(centre * (0.75 + 0.5 * g), 0.6);
      const double v = (0.45 + 0.55 * g) * band.Process(air[static_cast<size_t>(i)]) +
                       hiss * g * g * top.Process(high[static_cast<size_t>(i)]);
      if (round == 1) s[static_cast<size_t>(i)] = static_cast<float>(v);
    }
  // Air, not hiss: the band's upper skirt would otherwise hiss over everything.
  FilterLoop(s, Biquad::LowPass(centre * 2.5));
  Mono low = NoiseLoop(n, rng.Next(), false);
  FilterLoop(low, Biquad::LowPass(140));
  FilterLoop(low, Biquad::LowPass(140));
  Add(s, low, rumble);
  p.Finish();
  return BakedClip{
      .Name = WindClipName(r.Size), .Channels = 1, .Samples = std::move(s), .Loop = true, .Level = all.WindLevel};
}

}  // namespace tv
