// The game's short sounds and simple loops: clicks, alarms, impacts, weather.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "bake/sound/SoundBake.h"
#include "bake/sound/Synth.h"

namespace tv {

namespace {
using namespace synth;

// What a recipe gets to work with. R is a reference, so the SoundRecipe must outlive the Ctx.
// Random is one stream that the recipe draws from in order, so adding or moving a draw changes the
// later ones and with them the sound.
struct Ctx {
  const SoundRecipe& R;
  Params P;
  Rng Random;
  int N;  // frames
  double T(int i) const { return Seconds(i); }
};

// Note 69 is 440 Hz and twelve notes double it: 81 gives 880 Hz, 72 about 523 Hz.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// A struck bell or chime: inharmonic partials from one FM pair, decaying.
void Bell(Mono& out, double start, double hz, double amp, double decay, double ratio = 3.5, double index = 2.5) {
  Fm fm(ratio, index);
  // The ring is cut after six decay times, or at the end of the buffer if that comes first; the
  // buffer never grows.
  const int from = Frames(start), len = Frames(decay * 6);
  for (int i = 0; i < len && from + i < static_cast<int>(out.size()); ++i) {
    const double t = Seconds(i);
    const double env = Attack(t, 0.002) * Decay(t, decay);
    // Adds to the buffer, so overlapping bells sum. The second argument to Next falls from 1
    // towards 0.3 faster than the loudness does, so the tone changes most just after the strike.
    out[static_cast<size_t>(from + i)] +=
        static_cast<float>(amp * env * fm.Next(hz, 0.3 + 0.7 * Decay(t, decay * 0.4)));
  }
}

// A short tonal tick with a breath of noise around it: the body of every click.
void Tick(Mono& out, double start, double hz, double amp, double decay, Noise& noise, double noiseShare) {
  Osc tone(Osc::Shape::Sine);
  // The noise sits above the tone: 1800 Hz puts the band at 2880 Hz.
  Biquad band = Biquad::BandPass(hz * 1.6, 1.2);
  const int from = Frames(start), len = Frames(decay * 8);
  for (int i = 0; i < len && from + i < static_cast<int>(out.size()); ++i) {
    const double t = Seconds(i);
    const double env = Attack(t, 0.0004) * Decay(t, decay);
    // The noise has its own envelope, about a third as long as the tone's, and skips the attack,
    // so it is there from the first frame. noiseShare scales only this part, while amp scales
    // both.
    const double n = band.Process(noise.White()) * Decay(t, decay * 0.35);
    out[static_cast<size_t>(from + i)] += static_cast<float>(amp * (env * tone.Next(hz) + noiseShare * n));
  }
}

// A low knock: a falling sine with a puff of low noise.
void Thump(Mono& out, double start, double hz, double amp, double decay, Noise& noise) {
  Osc sub(Osc::Shape::Sine);
  Biquad low = Biquad::LowPass(500);
  const int from = Frames(start), len = Frames(decay * 7);
  for (int i = 0; i < len && from + i < static_cast<int>(out.size()); ++i) {
    const double t = Seconds(i);
    const double env = Attack(t, 0.001) * Decay(t, decay);
    // The pitch starts at 1.6 times hz and settles within a few hundredths of a second: 60 Hz
    // begins at 96 Hz. The noise is shaped twice, by its own decay here and by env below, so it is
    // gone well before the sine.
    const double v =
        sub.Next(hz * (1 + 0.6 * Decay(t, 0.03))) + 0.6 * low.Process(noise.White()) * Decay(t, decay * 0.4);
    out[static_cast<size_t>(from + i)] += static_cast<float>(amp * env * v);
  }
}

// Noise through a band whose centre follows centreAt(t), shaped by envelopeAt(t).
void BandNoise(Mono& out, Noise& noise, double q, const std::function<double(double)>& centreAt,
               const std::function<double(double)>& envelopeAt, double amp = 1) {
  Biquad band;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = Seconds(static_cast<int>(i));
    // The filter is retuned once every 32 frames to save work, while the envelope runs at each
    // frame. Frame 0 counts too, so the band is set before its first use.
    if (i % 32 == 0) band.SetBandPass(centreAt(t), q);
    out[i] += static_cast<float>(amp * envelopeAt(t) * band.Process(noise.White()));
  }
}

Mono Click(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  // The tick starts 0.5 ms in, the same length that MakeEffect passes for the opening fade, so the
  // fade does not blunt it.
  Tick(s, 0.0005, c.P.Get("Hz", 1800), 1, c.P.Get("Decay", 0.006), noise, c.P.Get("Noise", 0.5));
  Filter(s, Biquad::LowPass(c.P.Get("Cutoff", 6000)));
  return s;
}

Mono Buzz(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  const double hz = c.P.Get("Hz", 150), pulse = c.P.Get("Pulse", 0.09), gap = c.P.Get("Gap", 0.05);
  const int pulses = static_cast<int>(c.P.Get("Pulses", 2));
  Osc square(Osc::Shape::Square), saw(Osc::Shape::Saw);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    double env = 0;
    for (int k = 0; k < pulses; ++k)
      env += Window(t, 0.004 + k * (pulse + gap), 0.004 + k * (pulse + gap) + pulse, 0.006);
    // The oscillators keep running through the gaps. The saw is a little off the octave, 301.5 Hz
    // against 150, so the two waves drift instead of locking together.
    s[static_cast<size_t>(i)] = static_cast<float>(env * (0.7 * square.Next(hz) + 0.3 * saw.Next(hz * 2.01)));
  }
  Filter2(s, Biquad::LowPass(c.P.Get("Cutoff", 1400)));
  return s;
}

// Notes of an electric piano through a small room.
Mono Arpeggio(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  const double root = c.P.Get("Root", 72), step = c.P.Get("Step", 0.085);
  // Semitones above the root, a major chord carried on past the octave: root 72 plays 72, 76, 79,
  // 84 and 88, the last starting at 0.342 s by default.
  const int steps[] = {0, 4, 7, 12, 16};
  for (size_t k = 0; k < std::size(steps); ++k) {
    const double hz = Midi(root + steps[k]);
    const double at = 0.002 + step * static_cast<double>(k);
    Bell(s, at, hz, 0.5, 0.35, 1.0, 1.6);
    Bell(s, at, hz * 2, 0.15, 0.2, 3.0, 1.0);
  }
  Reverb room(0.45, 0.4, 0.5);
  for (float& v : s) {
    float l, r;
    // The reverb works on a stereo pair, so the mono sample goes into both sides and the two
    // outputs are averaged.
    room.Process(v, v, l, r);
    v = 0.5f * (l + r);
  }
  return s;
}

Mono Sparkle(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  const double root = c.P.Get("Root", 84);
  const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
  for (int k = 0; k < 7; ++k) {
    // The scale is pentatonic, so random picks sound well together in whatever order they fall;
    // the same note may come up twice.
    const double note = root + scale[c.Random.Next() % std::size(scale)];
    // Each bell starts 45 ms after the one before at 0.85 of its level, so the seventh starts at
    // 0.272 s with an amplitude of about 0.15.
    Bell(s, 0.002 + 0.045 * k, Midi(note), 0.4 * std::pow(0.85, k), 0.3, 3.5, 1.8);
  }
  Noise noise(c.Random.Next());
  Mono shimmer(s.size());
  BandNoise(
      shimmer, noise, 2.0, [](double) { return 6500.0; }, [](double t) { return Attack(t, 0.01) * Decay(t, 0.25); });
  Add(s, shimmer, 0.25);
  Reverb room(0.5, 0.3, 0.45);
  for (float& v : s) {
    float l, r;
    room.Process(v, v, l, r);
    v = 0.5f * (l + r);
  }
  return s;
}

Mono Typing(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  const int keys = static_cast<int>(c.P.Get("Keys", 9));
  double t = 0.01;
  // No key starts in the last 50 ms, so a short sound holds fewer keys than asked for. Nine keys
  // can need a little over 1.34 s when the random gaps all come out long.
  for (int k = 0; k < keys && t < c.R.Seconds - 0.05; ++k) {
    Tick(s, t, c.Random.Range(2300, 3600), 0.5, 0.004, noise, 1.2);
    Thump(s, t, c.Random.Range(160, 220), 0.35, 0.012, noise);
    t += c.Random.Range(0.07, 0.16);
  }
  return s;
}

Mono Hydraulic(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  const double dir = c.P.Get("Direction", 1), hz = c.P.Get("Hz", 140);
  // The last 0.35 s are kept for the stop at the end, so the sound must last longer than that: u
  // divides by this value.
  const double end = c.R.Seconds - 0.35;
  Osc motor(Osc::Shape::Saw);
  Noise noise(c.Random.Next());
  Biquad body = Biquad::BandPass(750, 1.0), hiss = Biquad::BandPass(2200, 0.9);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i), u = std::clamp(t / end, 0.0, 1.0);
    const double env = Window(t, 0.02, end, 0.12);
    // Direction sets which way the motor glides over its run: 1 takes 140 Hz up to 182, -1 takes
    // it down to 98. A 2% wobble at 7 Hz rides on top.
    const double m = body.Process(motor.Next(hz * (1 + 0.3 * dir * u + 0.02 * std::sin(2 * Pi * 7 * t))));
    const double h = hiss.Process(noise.White()) * (0.6 + 0.4 * std::sin(2 * Pi * 11 * t));
    s[static_cast<size_t>(i)] = static_cast<float>(env * (0.8 * m + 0.35 * h));
  }
  // The knock and the click land just after the motor's window closes, so the movement ends in a
  // stop. They are added before the low-pass, which then covers the whole sound.
  Thump(s, end + 0.02, 70, 1.2, 0.07, noise);
  Tick(s, end + 0.025, 2900, 0.35, 0.008, noise, 1.0);
  Filter(s, Biquad::LowPass(5000));
  return s;
}

Mono TyreChirp(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Osc squeal(Osc::Shape::Sine);
  Noise noise(c.Random.Next());
  Biquad rough = Biquad::BandPass(1300, 2.0);
  const double from = c.P.Get("From", 1500), to = c.P.Get("To", 950);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    // The pitch falls from From towards To and comes close to it without ever passing it.
    const double hz = to + (from - to) * Decay(t, 0.08);
    const double env = Attack(t, 0.003) * Decay(t, 0.09);
    s[static_cast<size_t>(i)] = static_cast<float>(
        env * (0.7 * squeal.Next(hz) * (0.8 + 0.4 * noise.White()) + 0.4 * rough.Process(noise.White())));
  }
  Thump(s, 0.0, 85, 0.7, 0.05, noise);
  return s;
}

// Inharmonic ringing of struck metal.
void MetalRing(Mono& s, double start, double amp, double decay, Rng& rng) {
  // One random base serves all four partials, so they stay in proportion. The draws come from the
  // caller's own stream and therefore shift what the recipe draws next.
  const double base = rng.Range(380, 460);
  const double ratios[] = {1.0, 2.76, 5.40, 8.93};
  for (double r : ratios) {
    Osc o(Osc::Shape::Sine, rng.Uniform());
    const int from = Frames(start);
    for (int i = 0; from + i < static_cast<int>(s.size()); ++i) {
      const double t = Seconds(i);
      s[static_cast<size_t>(from + i)] +=
          static_cast<float>(amp / r * Attack(t, 0.001) * Decay(t, decay / std::sqrt(r)) * o.Next(base * r));
    }
  }
}

Mono MetalThud(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  Thump(s, 0.0, 60, 1.0, 0.1, noise);
  MetalRing(s, 0.0, 0.35, 0.25, c.Random);
  // BandNoise adds at full level straight into its buffer, so the grit gets one of its own and is
  // mixed in at half strength.
  Mono grit(s.size());
  BandNoise(
      grit, noise, 0.9, [](double) { return 3000.0; }, [](double t) { return Attack(t, 0.005) * Decay(t, 0.18); });
  Add(s, grit, 0.5);
  Filter(s, Biquad::LowPass(7000));
  return s;
}

Mono Scrape(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  // The bumps are triggered from a second noise source, so their timing does not depend on how
  // much the texture draws from the first.
  Noise noise(c.Random.Next()), grit(c.Random.Next());
  const double length = c.R.Seconds;
  double bump = 0;
  Biquad band = Biquad::BandPass(1800, 0.8), low = Biquad::LowPass(220);
  Biquad ring1 = Biquad::Peak(930, 8, 9), ring2 = Biquad::Peak(2150, 8, 8);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    if (grit.White() > 0.996) bump = 1;  // stones and seams under the belly
    // A bump halves in about 460 frames. A new one sets the level back to 1 and does not add to
    // it, so close bumps cannot pile up.
    bump *= 0.9985;
    const double env = Window(t, 0.0, length, 0.05) * (1 - 0.4 * t / length);
    const double v = band.Process(noise.White()) * (0.6 + 0.8 * bump) + 0.8 * low.Process(noise.Brown());
    // The two peaks run one after the other over the finished mix, so hiss, bumps and low rumble
    // all ring at 930 and 2150 Hz.
    s[static_cast<size_t>(i)] = static_cast<float>(env * ring2.Process(ring1.Process(static_cast<float>(v))));
  }
  return s;
}

Mono Explosion(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next()), sparks(c.Random.Next());
  const double cutoff = c.P.Get("Cutoff", 4000), rumble = c.P.Get("Rumble", 1.0), crackle = c.P.Get("Crackle", 0.3);
  const double subHz = c.P.Get("SubHz", 45);
  Biquad blast, deep = Biquad::LowPass(160), spark = Biquad::BandPass(2200, 1.2);
  Osc sub(Osc::Shape::Sine);
  double pop = 0;
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    // The blast is brightest at the start and darkens towards 300 Hz; as in BandNoise, the filter
    // is retuned every 32 frames.
    if (i % 32 == 0) blast.SetLowPass(300 + (cutoff - 300) * Decay(t, 0.18), 0.8);
    const double b = blast.Process(noise.White()) * Attack(t, 0.002) * Decay(t, 0.3);
    const double r = deep.Process(noise.Brown()) * Attack(t, 0.02) * Decay(t, rumble);
    // The sub drops from 1.8 times its pitch, so 45 Hz starts at 81 Hz.
    const double k = sub.Next(subHz * (1 + 0.8 * Decay(t, 0.05))) * Attack(t, 0.002) * Decay(t, 0.35);
    // The threshold climbs towards 1 as time passes, so crackles thin out. A second draw sets each
    // one's strength and sign, and it halves in about 23 frames.
    if (sparks.White() > 1 - 0.01 * Decay(t, 0.4)) pop = sparks.White();
    pop *= 0.97;
    s[static_cast<size_t>(i)] = SoftClip(
        static_cast<float>(1.2 * b + 1.4 * r + 0.9 * k + crackle * spark.Process(static_cast<float>(pop))), 1.6f);
  }
  // Filtering after SoftClip also softens the overtones that the clipping adds.
  Filter(s, Biquad::LowPass(9000));
  return s;
}

Mono Splash(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  // Size stretches the decay of both noise layers and scales the thump's level and the number of
  // bubbles: 0.5 gives 22 bubbles.
  const double size = c.P.Get("Size", 1.0);
  Mono impact(s.size()), spray(s.size());
  BandNoise(
      impact, noise, 0.6, [](double t) { return 500 + 900 * Decay(t, 0.1); },
      [&](double t) { return Attack(t, 0.004) * Decay(t, 0.22 * size); });
  BandNoise(
      spray, noise, 0.5, [](double t) { return 3200 - 1200 * Attack(t, 1.0); },
      [&](double t) { return Attack(t, 0.06) * Decay(t, 0.7 * size); });
  Add(s, impact, 1.3);
  Add(s, spray, 0.6);
  Thump(s, 0.0, 52, 1.0 * size, 0.25, noise);
  // Bubbles: short rising chirps, thinning out.
  const int bubbles = static_cast<int>(45 * size);
  for (int k = 0; k < bubbles; ++k) {
    // The power crowds the bubbles towards the start: in a 2 s sound a draw of 0.5 lands at about
    // 0.61 s, not 0.95. The latest start is 0.25 s before the end, which leaves room for the
    // longest bubble. The sound must be longer than 0.4 s.
    const double at = 0.15 + std::pow(c.Random.Uniform(), 1.8) * (c.R.Seconds - 0.4);
    const double hz = c.Random.Range(350, 1300), len = c.Random.Range(0.02, 0.06);
    const double amp = 0.12 * (1 - at / c.R.Seconds);
    Osc o(Osc::Shape::Sine);
    const int from = Frames(at);
    for (int i = 0; i < Frames(len) && from + i < c.N; ++i) {
      const double t = Seconds(i);
      // Each bubble rises to 2.5 times its pitch, 400 Hz to 1000, under half a sine that starts
      // and ends at zero, so it does not click.
      s[static_cast<size_t>(from + i)] +=
          static_cast<float>(amp * std::sin(Pi * t / len) * o.Next(hz * (1 + 1.5 * t / len)));
    }
  }
  Filter(s, Biquad::LowPass(8500));
  return s;
}

Mono MetalCrash(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  for (int k = 0; k < 4; ++k) {
    // The first hit falls at the very start and is the loudest; the other three are scattered over
    // the next half second at half the level.
    const double at = k == 0 ? 0.0 : c.Random.Range(0.05, 0.45);
    Thump(s, at, c.Random.Range(50, 90), k == 0 ? 1.0 : 0.5, 0.09, noise);
    MetalRing(s, at, k == 0 ? 0.3 : 0.15, 0.3, c.Random);
  }
  Mono crunch(s.size());
  BandNoise(
      crunch, noise, 0.7, [](double t) { return 2500 - 1500 * Attack(t, 0.5); },
      [](double t) { return Attack(t, 0.003) * Decay(t, 0.25); });
  Add(s, crunch, 0.9);
  for (int k = 0; k < 30; ++k)
    Tick(s, c.Random.Range(0.2, c.R.Seconds - 0.1), c.Random.Range(1500, 4000), 0.12, 0.005, noise, 1.0);
  Filter(s, Biquad::LowPass(8000));
  return s;
}

Mono Whoosh(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  const double length = c.R.Seconds;
  // The band climbs from 500 to 3100 Hz at the middle and back down. The squared sine is silent at
  // both ends and loudest where the pitch is highest.
  BandNoise(
      s, noise, 1.4, [&](double t) { return 500 + 2600 * std::sin(Pi * std::clamp(t / length, 0.0, 1.0)); },
      [&](double t) { return std::pow(std::sin(Pi * std::clamp(t / length, 0.0, 1.0)), 2); });
  return s;
}

// Alternating tones; a loop when its length holds whole pairs.
Mono TwoTone(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  const double a = c.P.Get("HzA", 880), b = c.P.Get("HzB", 660), step = c.P.Get("Step", 0.25);
  const double square = c.P.Get("Square", 0.5);
  Osc sq(Osc::Shape::Square), sine(Osc::Shape::Sine);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    // k is the tone's number and local the time within it; even numbers play HzA and odd ones HzB.
    // With the default step a pair takes 0.5 s, so a 2 s loop holds four.
    const int k = static_cast<int>(t / step);
    const double local = t - k * step;
    // The short fade around each tone hides the jump in pitch, and at the ends of a loop it hides
    // the seam as well.
    const double env = Window(local, 0.0, step, 0.005);
    const double hz = k % 2 == 0 ? a : b;
    s[static_cast<size_t>(i)] = static_cast<float>(env * (square * sq.Next(hz) + (1 - square) * sine.Next(hz)));
  }
  Filter(s, Biquad::LowPass(3500));
  return s;
}

Mono Beeps(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  const double hz = c.P.Get("Hz", 1150), on = c.P.Get("On", 0.09), off = c.P.Get("Off", 0.06);
  const int count = static_cast<int>(c.P.Get("Count", 3));
  Osc tri(Osc::Shape::Triangle), sq(Osc::Shape::Square);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    double env = 0;
    // With the defaults the beeps sound at 0 to 0.09, 0.15 to 0.24 and 0.30 to 0.39 s, so three of
    // them need 0.39 s.
    for (int k = 0; k < count; ++k) env += Window(t, k * (on + off), k * (on + off) + on, 0.004);
    s[static_cast<size_t>(i)] = static_cast<float>(env * (0.75 * tri.Next(hz) + 0.25 * sq.Next(hz)));
  }
  Filter(s, Biquad::LowPass(4000));
  return s;
}

Mono Whoop(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  const double from = c.P.Get("From", 450), to = c.P.Get("To", 950), sweep = c.P.Get("Sweep", 0.35);
  const double gap = c.P.Get("Gap", 0.1);
  const int count = static_cast<int>(c.P.Get("Count", 2));
  Osc tri(Osc::Shape::Triangle), sq(Osc::Shape::Square);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    const int k = static_cast<int>(t / (sweep + gap));
    const double local = t - k * (sweep + gap);
    // After the last whoop the rest stays silent. With the defaults the two run from 0 to 0.35 s
    // and from 0.45 to 0.80 s.
    const double env = k < count ? Window(local, 0.0, sweep, 0.01) : 0;
    // The clamp holds the pitch at To during the gap.
    const double hz = from + (to - from) * std::clamp(local / sweep, 0.0, 1.0);
    s[static_cast<size_t>(i)] = static_cast<float>(env * (0.6 * tri.Next(hz) + 0.4 * sq.Next(hz)));
  }
  Filter(s, Biquad::LowPass(3500));
  return s;
}

Mono Warble(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  // A loop joins up only if the carrier and the wobble both make whole cycles in it, which is why
  // both rates go through LoopHz with the frame count. Over whole wobbles the swing in pitch
  // cancels out and leaves the carrier's phase alone.
  const double hz = LoopHz(c.P.Get("Hz", 1000), c.N), rate = LoopHz(c.P.Get("Rate", 9), c.N);
  const double depth = c.P.Get("Depth", 180);
  Osc tri(Osc::Shape::Triangle);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    s[static_cast<size_t>(i)] = static_cast<float>(tri.Next(hz + depth * std::sin(2 * Pi * rate * t)) *
                                                   (0.85 + 0.15 * std::cos(2 * Pi * rate * t)));
  }
  // A plain filter would start from silence and leave an audible step where the loop wraps round.
  FilterLoop(s, Biquad::LowPass(4500));
  return s;
}

// A bell struck again and again by its clapper (Rate per second; 0: once).
Mono StruckBell(Ctx& c) {
  const double hz = c.P.Get("Hz", 1700), rate = c.P.Get("Rate", 0), decay = c.P.Get("Decay", 0.4);
  // Ring limits when a new strike may start, not how long the bell sounds: what has been struck
  // keeps fading after it.
  const double ringFor = c.P.Get("Ring", c.R.Seconds);
  const double chime = c.P.Get("Chime", 0);  // 1: harmonic partials, a soft chime
  const bool loop = c.R.Loop;
  // A loop rings from before its start, so its head sounds like its tail.
  const int lead = loop ? Frames(decay * 6) : 0;
  Mono s(static_cast<size_t>(c.N + lead));
  const double inharmonic[] = {1.0, 2.32, 4.25, 6.63}, harmonic[] = {1.0, 2.0, 3.0, 4.2};
  const double* ratios = chime > 0 ? harmonic : inharmonic;
  Noise noise(c.Random.Next());
  std::vector<double> amp(4, 0.0);
  std::vector<Osc> modes;
  for (int m = 0; m < 4; ++m) modes.emplace_back(Osc::Shape::Sine, c.Random.Uniform());
  // A rate of 0 puts the next strike 1e9 seconds away, so there is only one.
  const double strikeEvery = rate > 0 ? 1 / LoopHz(rate, c.N) : 1e9;
  double next = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(static_cast<int>(i) - lead);
    // The tiny tolerance keeps a strike that is due exactly on a frame from slipping to the next
    // one through rounding.
    if (t >= next - 1e-9 && (loop || t < ringFor)) {
      for (int m = 0; m < 4; ++m)
        amp[static_cast<size_t>(m)] = std::min(1.0, amp[static_cast<size_t>(m)] + 0.6 / (m + 1));
      next += strikeEvery;
    }
    double v = 0;
    for (int m = 0; m < 4; ++m) {
      v += amp[static_cast<size_t>(m)] * modes[static_cast<size_t>(m)].Next(hz * ratios[m]) / (m + 1);
      // The per-frame factor for an exponential fade. Higher partials fade sooner: with a decay of
      // 0.4 s the fourth has 0.4 / 2.5 = 0.16 s.
      amp[static_cast<size_t>(m)] *= std::exp(-1.0 / (decay / (1 + 0.5 * m) * Rate));
    }
    s[i] = static_cast<float>(v);
  }
  if (lead > 0) s.erase(s.begin(), s.begin() + lead);
  Filter(s, Biquad::LowPass(7000));
  return s;
}

Mono Thunder(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  const double crack = c.P.Get("Crack", 1), low = c.P.Get("Cutoff", 320);
  const int rolls = static_cast<int>(c.P.Get("Rolls", 5));
  // Without a crack its noise is not drawn either, so the rolls that follow use a different
  // stretch of the same stream.
  if (crack > 0) {
    Mono snap(s.size());
    BandNoise(
        snap, noise, 0.5, [](double t) { return 2500 - 1800 * Attack(t, 0.15); },
        [](double t) { return Attack(t - 0.03, 0.003) * Decay(t - 0.03, 0.09); });
    Add(s, snap, crack);
  }
  std::vector<std::pair<double, double>> at;  // start, strength
  // Rolls start within the first half of the sound, and later ones are weaker: the fifth is scaled
  // by 0.6. The factor reaches zero at the eleventh and turns negative beyond it.
  for (int k = 0; k < rolls; ++k)
    at.emplace_back(c.Random.Range(0.05, c.R.Seconds * 0.5), c.Random.Range(0.4, 1.0) * (1 - 0.1 * k));
  Biquad deep = Biquad::LowPass(low, 0.8), deeper = Biquad::LowPass(low * 0.6);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    double env = 0.25 * Attack(t, 0.3) * Decay(t, c.R.Seconds * 0.35);
    for (auto [start, strength] : at) env += strength * Attack(t - start, 0.25) * Decay(t - start, 0.9);
    // Two low-passes in a row, 320 and 192 Hz by default, cut more steeply than one; the factor
    // 2.5 makes up for the level they take away.
    s[static_cast<size_t>(i)] += static_cast<float>(env * deeper.Process(deep.Process(noise.Brown())) * 2.5);
  }
  // Rolls may overlap and sum to more than full scale, so the peaks are rounded off at the end.
  for (float& v : s) v = SoftClip(v, 1.3f);
  return s;
}

Mono Rain(Ctx& c) {
  // Half a second more than the loop needs is rendered, so that CrossfadeLoop has material to
  // blend over the seam.
  const int overlap = Frames(0.5);
  Mono s(static_cast<size_t>(c.N + overlap));
  Noise noise(c.Random.Next());
  Biquad high = Biquad::HighPass(500), low = Biquad::LowPass(7000);
  for (float& v : s) v = low.Process(high.Process(noise.Pink()));
  // Drops close by, on the canopy.
  const double length = Seconds(static_cast<int>(s.size()));
  // Drops is a rate per second and counts over the overlap too: 60 in a 4 s loop makes about 270
  // drops.
  const int count = static_cast<int>(c.P.Get("Drops", 60) * length);
  for (int k = 0; k < count; ++k)
    Tick(s, c.Random.Range(0, length), c.Random.Range(1800, 5500), c.Random.Range(0.05, 0.25),
         c.Random.Range(0.002, 0.006), noise, 0.6);
  CrossfadeLoop(s, c.N);
  return s;
}

Mono SwitchClick(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  Tick(s, 0.003, 1250, 1.0, 0.006, noise, 1.3);
  // Two ticks at the same instant, one low and one high, are heard as a single press; the softer
  // third is the release.
  Tick(s, 0.003, 3600, 0.4, 0.002, noise, 0.8);
  Tick(s, c.P.Get("Release", 0.07), 1050, 0.55, 0.005, noise, 1.0);
  return s;
}

Mono Wiper(Ctx& c) {
  Mono s(static_cast<size_t>(c.N));
  Noise noise(c.Random.Next());
  const double length = c.R.Seconds;
  BandNoise(
      s, noise, 0.7, [&](double t) { return 900 + 700 * std::sin(Pi * t / length); },
      [&](double t) { return std::pow(std::sin(Pi * std::clamp(t / length, 0.0, 1.0)), 1.5); });
  Osc squeak(Osc::Shape::Sine), motor(Osc::Shape::Saw);
  Biquad hum = Biquad::LowPass(500);
  for (int i = 0; i < c.N; ++i) {
    const double t = c.T(i);
    // The squeak belongs to the early part of the stroke only, from 0.2 to 0.45 s in a 1 s sound,
    // and stays faint at 0.12.
    const double q = Window(t, length * 0.2, length * 0.45, 0.05) * 0.12;
    s[static_cast<size_t>(i)] += static_cast<float>(q * squeak.Next(2100 + 120 * std::sin(2 * Pi * 13 * t)) +
                                                    0.25 * Window(t, 0, length, 0.05) * hum.Process(motor.Next(105)));
  }
  return s;
}

Mono Hiss(Ctx& c) {
  const int overlap = Frames(0.5);
  Mono s(static_cast<size_t>(c.N + overlap));
  Noise noise(c.Random.Next());
  Biquad high = Biquad::HighPass(c.P.Get("Low", 1500)), low = Biquad::LowPass(c.P.Get("High", 9000));
  Rng flutter = c.Random.Fork(3);
  const double phase = flutter.Uniform();
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Seconds(static_cast<int>(i));
    // Two slow swells move the level between 0.7 and 1.0. They need not fit the loop's length,
    // since the crossfade covers the seam.
    const double am = 0.85 + 0.1 * std::sin(2 * Pi * (6.5 * t + phase)) + 0.05 * std::sin(2 * Pi * 1.3 * t);
    s[i] = static_cast<float>(am * low.Process(high.Process(noise.White())));
  }
  CrossfadeLoop(s, c.N);
  return s;
}

// Played backwards by the waypoints: reversed, it swells and resolves into a chime.
Mono ReverseChime(Ctx& c) {
  Mono forward(static_cast<size_t>(c.N));
  const double root = c.P.Get("Root", 72), swell = c.P.Get("Swell", 0.7);
  Noise noise(c.Random.Next());
  const int chord[] = {0, 4, 7, 12};
  for (int note : chord) {
    Osc o(Osc::Shape::Sine, c.Random.Uniform());
    for (int i = 0; i < c.N; ++i) {
      const double t = c.T(i);
      // The notes grow until Swell and then die quickly, which leaves the end of the sound to the
      // bells.
      const double env = t < swell ? std::pow(t / swell, 2.5) : Decay(t - swell, 0.12);
      forward[static_cast<size_t>(i)] += static_cast<float>(0.18 * env * o.Next(Midi(root + note)));
    }
  }
  Mono air(forward.size());
  BandNoise(
      air, noise, 1.5, [&](double t) { return 800 + 4000 * std::clamp(t / swell, 0.0, 1.0); },
      [&](double t) { return t < swell ? std::pow(t / swell, 3) : Decay(t - swell, 0.05); });
  Add(forward, air, 0.25);
  // The bells enter where the swell peaks: two octaves above the root, then a fifth higher 60 ms
  // later.
  Bell(forward, swell, Midi(root + 24), 0.6, 0.35, 3.5, 1.5);
  Bell(forward, swell + 0.06, Midi(root + 31), 0.35, 0.3, 3.5, 1.2);
  // Done before the reversal, so the 5 ms fade belongs to the swell's start and the 50 ms one to
  // the bells' tail.
  FadeEdges(forward, 0.005, 0.05);
  // Stored back to front, so playing it backwards restores the order built above.
  std::reverse(forward.begin(), forward.end());
  return forward;
}

using Recipe = Mono (*)(Ctx&);
const std::map<std::string, Recipe, std::less<>>& Recipes() {
  // Built on the first call and kept. The keys are the exact names a SoundRecipe must use, and
  // some differ from the function: "Bell" runs StruckBell and "Switch" runs SwitchClick.
  static const std::map<std::string, Recipe, std::less<>> table = {
      {"Click", Click},        {"Buzz", Buzz},           {"Arpeggio", Arpeggio},   {"Sparkle", Sparkle},
      {"Typing", Typing},      {"Hydraulic", Hydraulic}, {"TyreChirp", TyreChirp}, {"MetalThud", MetalThud},
      {"Scrape", Scrape},      {"Explosion", Explosion}, {"Splash", Splash},       {"MetalCrash", MetalCrash},
      {"Whoosh", Whoosh},      {"TwoTone", TwoTone},     {"Beeps", Beeps},         {"Whoop", Whoop},
      {"Warble", Warble},      {"Bell", StruckBell},     {"Thunder", Thunder},     {"Rain", Rain},
      {"Switch", SwitchClick}, {"Wiper", Wiper},         {"Hiss", Hiss},           {"ReverseChime", ReverseChime},
  };
  return table;
}
}  // namespace

// Looks the recipe up by name, runs it and wraps the samples as a one-channel clip. An unknown
// name throws, with the recipe's source in the message.
BakedClip MakeEffect(const SoundRecipe& r) {
  const auto it = Recipes().find(r.Recipe);
  if (it == Recipes().end())
    throw std::runtime_error(r.Source + ": Recipe \"" + r.Recipe + "\" is not a recipe of the bake");
  // The random stream starts from the recipe's own seed, so no sound depends on which others were
  // made before it.
  Ctx c{r, Params(r.Params, r.Source), Rng(r.Seed), Frames(r.Seconds)};
  Mono s = it->second(c);
  // Has to follow the recipe, whose Get calls read the parameters.
  c.P.Finish();
  // Fading the edges stops clicks in a sound played once; in a loop it would cause a dip at each
  // pass.
  if (!r.Loop) FadeEdges(s, 0.0005, 0.004);
  return BakedClip{.Name = r.Name, .Channels = 1, .Samples = std::move(s), .Loop = r.Loop, .Level = r.Level};
}

}  // namespace tv
