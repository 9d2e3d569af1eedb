// The menu music: a small band playing the score into a circular buffer, so that every tail that
// runs past the end sounds again at the start and the loop has no seam.
#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "bake/sound/SoundBake.h"
#include "bake/sound/Synth.h"

namespace tv {

namespace {
using namespace synth;

// Renders a text score of chords and melody into one stereo clip that loops. MakeMusic goes bar by
// bar: ParseChord and ParseBar turn the text into numbers and throw with the bar's position on bad
// input, then the instruments add their samples into one shared Loop, overlapping freely. Once the
// last bar is in, Room replaces the dry mix with its reverberated form, Level evens out the
// result, and the two channels are interleaved into the clip. Pitches are semitone numbers with 69
// at 440 Hz.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// "C", "F#", "Bb" (+ octave digit for notes) to semitones above C.
int PitchClass(const std::string& text, size_t& pos, const std::string& where) {
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (pos >= text.size() || text[pos] < 'A' || text[pos] > 'G')
    throw std::runtime_error(where + ": \"" + text + "\" is not a note");
  // Moves pos past the note name so that the caller can read what follows: "F#m7" leaves it at 2,
  // on the "m".
  int pc = base[text[pos++] - 'A'];
  if (pos < text.size() && text[pos] == '#')
    ++pc, ++pos;
  else if (pos < text.size() && text[pos] == 'b')
    --pc, ++pos;
  // An accidental can step outside 0..11: "Cb" gives -1 and becomes 11, "B#" gives 12 and becomes
  // 0.
  return (pc + 12) % 12;
}

struct Chord {
  int Root;                // pitch class
  std::vector<int> Steps;  // semitones above the root
};

Chord ParseChord(const std::string& text, const std::string& where) {
  size_t pos = 0;
  Chord c{PitchClass(text, pos, where), {}};
  const std::string quality = text.substr(pos);
  if (quality.empty())
    c.Steps = {0, 4, 7};
  else if (quality == "m")
    c.Steps = {0, 3, 7};
  else if (quality == "7")
    c.Steps = {0, 4, 7, 10};
  else if (quality == "m7")
    c.Steps = {0, 3, 7, 10};
  else if (quality == "maj7")
    c.Steps = {0, 4, 7, 11};
  else if (quality == "sus2")
    c.Steps = {0, 2, 7};
  else if (quality == "sus4")
    c.Steps = {0, 5, 7};
  else
    throw std::runtime_error(where + ": \"" + text + "\" is not a chord this band knows");
  return c;
}

struct Note {
  // Both in beats, Start counted from the beginning of the loop and not of the bar; Lead turns
  // them into seconds.
  double Start, Beats;
  int Midi;  // -1: rest
};

// Reads tokens such as "F#4:1.5", parted by spaces. Each note starts where the one before ended,
// so silence has to be written out as "-:1" to move the time on.
std::vector<Note> ParseBar(const std::string& bar, int beatsPerBar, double barStart, const std::string& where) {
  std::vector<Note> notes;
  std::istringstream in(bar);
  std::string token;
  double at = 0;
  while (in >> token) {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) throw std::runtime_error(where + ": \"" + token + "\" wants NOTE:BEATS");
    const double beats = std::atof(token.c_str() + colon + 1);
    // atof gives 0 for text that is no number, so "C4:x" ends here too; the negated test also
    // catches NaN.
    if (!(beats > 0)) throw std::runtime_error(where + ": \"" + token + "\" has no length");
    const std::string name = token.substr(0, colon);
    int midi = -1;
    if (name != "-") {
      size_t pos = 0;
      const int pc = PitchClass(name, pos, where);
      // Exactly one character, the octave digit, may follow the pitch. The length test comes
      // first, so name[pos] is read only when it exists.
      if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '8')
        throw std::runtime_error(where + ": \"" + name + "\" wants an octave");
      // C4 is 12 * (4 + 1) + 0 = 60, and A4 is 60 + 9 = 69.
      midi = 12 * (name[pos] - '0' + 1) + pc;
    }
    notes.push_back({barStart + at, beats, midi});
    at += beats;
  }
  // The tolerance is for rounding only: three notes of 0.333 in place of one beat leave the bar
  // 0.001 short and are refused.
  if (std::fabs(at - beatsPerBar) > 1e-6)
    throw std::runtime_error(where + ": the bar lasts " + std::to_string(at) + " beats, not " +
                             std::to_string(beatsPerBar));
  return notes;
}

// A stereo buffer that wraps: what is written past the end lands at the start.
struct Loop {
  Mono L, R;
  // % keeps the sign of i, hence the second wrap: -1 in a loop of 100 becomes 99. The buffer must
  // not be empty, and R must be as long as L.
  void Add(long i, double l, double r) {
    const long n = static_cast<long>(L.size());
    const size_t k = static_cast<size_t>(((i % n) + n) % n);
    L[k] += static_cast<float>(l);
    R[k] += static_cast<float>(r);
  }
};

// The 24 keeps the sum positive before the modulo. For the fifth of C, (0 + 7 - 9 + 24) % 12 = 10,
// so the note is 67. Folding each voice on its own keeps successive chords in one register,
// whatever their roots.
void Pad(Loop& out, const Chord& chord, double start, double length, double level, int voice) {
  // Voices close between A3 and G#4, each two detuned saws and a soft sub an octave down.
  const int note = 57 + (chord.Root + chord.Steps[static_cast<size_t>(voice)] - 9 + 24) % 12;
  const double hz = Midi(note);
  Osc a(Osc::Shape::Saw, 0.1 * voice), b(Osc::Shape::Saw, 0.37 + 0.1 * voice), sub(Osc::Shape::Triangle);
  Biquad warm = Biquad::LowPass(1200, 0.6);
  // Even voices lean right and odd ones left, as the left gain is 1 - pan.
  const double pan = voice % 2 == 0 ? 0.35 : -0.35;
  const double release = 0.7;
  const long from = Frames(start), len = Frames(length + release);
  for (long i = 0; i < len; ++i) {
    const double t = Seconds(static_cast<int>(i));
    const double env = Adsr(t, 0.45, 0.5, 0.8, release, length);
    // The detuned pair beats at 0.008 of the pitch, about 1.8 times a second at 220 Hz.
    const double v = warm.Process(
        static_cast<float>(0.5 * a.Next(hz * 1.004) + 0.5 * b.Next(hz * 0.996) + 0.3 * sub.Next(hz * 0.5)));
    out.Add(from + i, level * env * v * (1 - pan), level * env * v * (1 + pan));
  }
}

// Folds the root into 38..49, below the pads: D gives 38, C gives 48.
void Bass(Loop& out, int root, double start, double length, double level) {
  const double hz = Midi(38 + (root - 2 + 12) % 12);
  Osc sine(Osc::Shape::Sine), saw(Osc::Shape::Saw);
  Biquad low = Biquad::LowPass(500, 0.8);
  const long from = Frames(start), len = Frames(length + 0.12);
  for (long i = 0; i < len; ++i) {
    const double t = Seconds(static_cast<int>(i));
    const double env = Adsr(t, 0.006, 0.25, 0.6, 0.1, length);
    const double v = sine.Next(hz) + 0.35 * low.Process(saw.Next(hz));
    out.Add(from + i, level * env * v, level * env * v);
  }
}

// The pitch drops as its Decay runs out: a factor of 2.5, or 130 Hz, while that stands at 1, then
// down towards 52 Hz.
void Kick(Loop& out, double start, double level) {
  Osc o(Osc::Shape::Sine);
  const long from = Frames(start);
  for (long i = 0; i < Frames(0.35); ++i) {
    const double t = Seconds(static_cast<int>(i));
    const double v = o.Next(52 * (1 + 1.5 * Decay(t, 0.025))) * Attack(t, 0.002) * Decay(t, 0.12);
    out.Add(from + i, level * v, level * v);
  }
}

// The noise source is shared by the whole piece, so each hit takes the next stretch of it; adding
// or moving a hit changes the noise of those after it.
void Shaker(Loop& out, Noise& noise, double start, double level, double hz, double decay, double pan) {
  Biquad band = Biquad::BandPass(hz, 1.2);
  const long from = Frames(start);
  for (long i = 0; i < Frames(decay * 6); ++i) {
    const double t = Seconds(static_cast<int>(i));
    const double v = band.Process(noise.White()) * Attack(t, 0.003) * Decay(t, decay);
    out.Add(from + i, level * v * (1 - pan), level * v * (1 + pan));
  }
}

void Lead(Loop& out, const Note& n, double beat, double level) {
  // A rest needs no sound here; ParseBar has already moved the next note's start past it.
  if (n.Midi < 0) return;
  const double hz = Midi(n.Midi), length = n.Beats * beat * 0.95;
  Fm key(1.0, 1.3), bell(3.0, 0.6);
  const long from = Frames(n.Start * beat), len = Frames(length + 0.5);
  for (long i = 0; i < len; ++i) {
    const double t = Seconds(static_cast<int>(i));
    // The vibrato fades in, so short notes stay nearly straight; at full depth it is 0.3% either
    // way.
    const double vibrato = 1 + 0.003 * Attack(t, 0.4) * std::sin(2 * Pi * 5.2 * t);
    const double env = Adsr(t, 0.01, 0.6, 0.55, 0.35, length);
    const double v =
        env * (key.Next(hz * vibrato, 0.4 + 0.6 * Decay(t, 0.3)) + 0.2 * bell.Next(hz * vibrato, Decay(t, 0.15)));
    out.Add(from + i, level * v * 0.85, level * v * 1.15);
    // A soft echo a dotted eighth later, to the other side.
    const long echo = from + i + Frames(0.75 * beat);
    // Gains of 0.36 left and 0.18 right, against 0.85 and 1.15 for the note itself. The echo is
    // not fed back, so it sounds once.
    out.Add(echo, level * 0.3 * v * 1.2, level * 0.3 * v * 0.6);
  }
}

// Evens out the level over 2 s windows so that no stretch of the loop is louder than another.
void Level(Loop& m) {
  // The loop must hold at least one whole block, because the gains below are indexed modulo
  // blocks.
  const long n = static_cast<long>(m.L.size()), block = Frames(0.5);
  const long blocks = n / block;
  std::vector<double> rms(static_cast<size_t>(blocks));
  for (long b = 0; b < blocks; ++b) {
    double e = 0;
    for (long i = b * block; i < (b + 1) * block; ++i)
      e += m.L[static_cast<size_t>(i)] * m.L[static_cast<size_t>(i)] +
           m.R[static_cast<size_t>(i)] * m.R[static_cast<size_t>(i)];
    rms[static_cast<size_t>(b)] = std::sqrt(e / (2.0 * block));
  }
  double total = 0;
  for (double r : rms) total += r * r;
  const double overall = std::sqrt(total / static_cast<double>(blocks));
  std::vector<double> gain(static_cast<size_t>(blocks));
  for (long b = 0; b < blocks; ++b) {
    double e = 0;
    // Four half-second blocks, two back and one ahead, wrapping at the ends so that the first
    // blocks also hear the last ones.
    for (long k = -2; k <= 1; ++k) e += std::pow(rms[static_cast<size_t>(((b + k) % blocks + blocks) % blocks)], 2);
    // A window at half the overall level asks for a gain of 2 but is held to the 3 dB limit, so
    // quiet passages stay somewhat quieter. The 1e-12 avoids dividing by zero in silence.
    gain[static_cast<size_t>(b)] = std::clamp(overall / std::sqrt(e / 4 + 1e-12), FromDb(-3), FromDb(3));
  }
  for (long i = 0; i < n; ++i) {
    // Gains sit at block centres and are interpolated between them, to avoid steps. Frame 0 gives
    // -0.5, which floor takes to block -1: half the last block's gain, half the first's.
    const double pos = static_cast<double>(i) / block - 0.5;
    const long b0 = static_cast<long>(std::floor(pos));
    const double f = pos - static_cast<double>(b0);
    const double g = gain[static_cast<size_t>((b0 % blocks + blocks) % blocks)] * (1 - f) +
                     gain[static_cast<size_t>(((b0 + 1) % blocks + blocks) % blocks)] * f;
    m.L[static_cast<size_t>(i)] *= static_cast<float>(g);
    m.R[static_cast<size_t>(i)] *= static_cast<float>(g);
  }
}

void Room(Loop& m, double wet) {
  // Must outlive both passes, since its state carries the tail from one to the next.
  Reverb room(0.6, 0.45, wet);
  Mono dryL = m.L, dryR = m.R;
  // Twice round: the second pass hears the first one's tail, as the loop will.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < dryL.size(); ++i) {
      float l, r;
      room.Process(dryL[i], dryR[i], l, r);
      if (pass == 1) {
        m.L[i] = l;
        m.R[i] = r;
      }
    }
}
}  // namespace

// The chords set the number of bars; Melody is read at the same index, so it needs at least as
// many entries.
BakedClip MakeMusic(const MusicScore& score) {
  Params p(score.Params, score.Source);
  const double beat = 60.0 / score.Tempo, bar = beat * score.BeatsPerBar;
  const int bars = static_cast<int>(score.Chords.size());
  // Rounded once for the whole piece; bar starts are kept in seconds, so rounding does not build
  // up from bar to bar.
  const int n = Frames(bar * bars);
  Loop m{Mono(static_cast<size_t>(n)), Mono(static_cast<size_t>(n))};
  Noise noise(score.Seed);
  const double pad = p.Get("Pad", 0.16), bass = p.Get("Bass", 0.32), kick = p.Get("Kick", 0.45);
  const double hats = p.Get("Hats", 0.05), lead = p.Get("Lead", 0.22), wet = p.Get("Room", 0.35);
  for (int b = 0; b < bars; ++b) {
    const std::string where = score.Source + ": bar " + std::to_string(b + 1);
    const Chord chord = ParseChord(score.Chords[static_cast<size_t>(b)], where);
    const double start = b * bar;
    for (size_t v = 0; v < chord.Steps.size() && v < 4; ++v) Pad(m, chord, start, bar, pad, static_cast<int>(v));
    // Root, root, fifth, root on the beats; a pickup on the last eighth.
    const int fifth = (chord.Root + 7) % 12;
    const int line[] = {chord.Root, chord.Root, fifth, chord.Root};
    // The pattern repeats every four beats and is cut short in shorter bars: three beats get root,
    // root, fifth.
    for (int k = 0; k < score.BeatsPerBar; ++k) Bass(m, line[k % 4], start + k * beat, beat * 0.85, bass);
    // In a bar of four it enters at beat 3.5, over the last bass note, which is held until 3.85.
    Bass(m, chord.Root, start + (score.BeatsPerBar - 0.5) * beat, beat * 0.4, bass * 0.6);
    for (int k = 0; k < score.BeatsPerBar; k += 2) Kick(m, start + k * beat, kick);
    for (int k = 0; k < 2 * score.BeatsPerBar; ++k) {
      const double at = start + k * beat / 2;
      // Odd k are the off-beat eighths, played louder than those on the beat.
      Shaker(m, noise, at, hats * (k % 2 ? 1.0 : 0.55), 6000, 0.025, 0.3);
      if (k % 4 == 2) Shaker(m, noise, at, hats * 1.8, 1900, 0.06, -0.2);  // a soft rim on 2 and 4
    }
    // ParseBar wants the bar's start in beats, unlike start above, which is in seconds.
    for (const Note& note :
         ParseBar(score.Melody[static_cast<size_t>(b)], score.BeatsPerBar, b * score.BeatsPerBar, where))
      Lead(m, note, beat, lead);
  }
  p.Finish();
  Room(m, wet);
  // Comes after Room so that the reverb's tails are measured and evened out too.
  Level(m);
  BakedClip clip{.Name = "MenuMusic", .Channels = 2, .Loop = true, .Level = score.Level};
  // n counts frames, so two channels need 2 * n samples.
  clip.Samples.resize(static_cast<size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    clip.Samples[static_cast<size_t>(2 * i)] = m.L[static_cast<size_t>(i)];
    clip.Samples[static_cast<size_t>(2 * i + 1)] = m.R[static_cast<size_t>(i)];
  }
  return clip;
}

}  // namespace tv
