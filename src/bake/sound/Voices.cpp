// Spoken lines: espeak-ng reads our texts at bake time; the radio ones go through a radio's band,
// compression, squelch and static. Without espeak-ng the bake babbles in formants instead.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "bake/sound/SoundBake.h"
#include "bake/sound/Synth.h"
#include "platform/audio/AudioClip.h"

// POSIX leaves it to the program to declare this. Run passes it on so that the child gets the
// bake's environment.
extern char** environ;

namespace tv {

namespace {
using namespace synth;

// Runs a program with these arguments (no shell) and its output thrown away; its exit status.
int Run(const std::vector<std::string>& args) {
  // These pointers lead into the strings of args, which must outlive the spawn. The list has to
  // end with a null pointer.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Searches PATH for the program. A missing one can show up as an error here or as a child
  // exiting with status 127, and both end up nonzero for the caller.
  const int spawned = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (spawned != 0) return -1;
  int status = 0;
  // A signal may interrupt the wait, which is then simply repeated. A child that was itself killed
  // by a signal counts as -1 below.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Cuts the silence espeak-ng leaves around the words, keeping a breath at each end.
Mono Trim(const Mono& s) {
  // Anything under 2 % of the peak counts as silence. In a fully silent clip the threshold is 0,
  // no sample lies below it, and nothing is cut.
  const double threshold = Peak(s) * 0.02;
  size_t first = 0, last = s.size();
  while (first < s.size() && std::fabs(s[first]) < threshold) ++first;
  while (last > first && std::fabs(s[last - 1]) < threshold) --last;
  const size_t pad = static_cast<size_t>(Frames(0.05));
  first = first > pad ? first - pad : 0;
  last = std::min(s.size(), last + pad);
  return Mono(s.begin() + static_cast<long>(first), s.begin() + static_cast<long>(last));
}

Mono Speak(const VoiceLine& line, int speed, const std::filesystem::path& scratch) {
  // The file is named after the line. SlotJobs gives a name at most one job, so parallel voice
  // jobs do not write to the same file.
  const std::filesystem::path wav = scratch / (line.Name + ".wav");
  // The "--" ends the options, so a text that starts with a dash is still read out.
  const int status = Run({"espeak-ng", "-v", line.Voice, "-s", std::to_string(speed), "-p", std::to_string(line.Pitch),
                          "-w", wav.string(), "--", line.Text});
  if (status != 0) throw std::runtime_error(line.Source + ": espeak-ng failed (status " + std::to_string(status) + ")");
  std::string error;
  auto clip = AudioClip::LoadWav(wav.string(), &error);
  std::filesystem::remove(wav);
  // Trim and Resample treat the samples as a single channel, so interleaved stereo would come out
  // garbled.
  if (!clip || clip->Channels() != 1)
    throw std::runtime_error(line.Source + ": espeak-ng wrote no usable sound: " + error);
  return Trim(Resample(clip->Samples(), clip->Frequency(), Rate));
}

// Formant babble: voiced syllables with a tone each, like speech heard through a wall.
Mono Babble(const VoiceLine& line, Rng& rng) {
  // Aims midway between the bounds, with the lower one taken as at least 1.5 s: 2 to 4 s gives 3
  // s. Without an upper bound it is 2.5 s.
  const double seconds = line.MaxSeconds > 0 ? 0.5 * (std::max(line.MinSeconds, 1.5f) + line.MaxSeconds) : 2.5;
  Mono s(static_cast<size_t>(Frames(seconds)));
  struct Vowel {
    double F1, F2;
  };
  const Vowel vowels[] = {{800, 1200}, {500, 1900}, {300, 2300}, {500, 900}, {350, 800}};
  Noise noise(rng.Next());
  // Kept across syllables so that its phase runs on, whereas the formant filters start afresh with
  // each one.
  Osc glottis(Osc::Shape::Saw);
  const double base = 95 + line.Pitch * 0.9;
  double t = 0.05;
  // A syllable lasts at most 0.04 + 0.2 s, so one that starts before this point still fits.
  while (t < seconds - 0.25) {
    const Vowel v = vowels[rng.Next() % std::size(vowels)];
    const double len = rng.Range(0.12, 0.2), rise = rng.Range(-0.25, 0.25);
    Biquad f1 = Biquad::BandPass(v.F1, 5), f2 = Biquad::BandPass(v.F2, 7), f3 = Biquad::BandPass(2600, 8);
    Biquad fricative = Biquad::HighPass(3000);
    const int from = Frames(t), onset = Frames(rng.Range(0.015, 0.04)), body = Frames(len);
    for (int i = 0; i < onset + body && from + i < static_cast<int>(s.size()); ++i) {
      // A short hiss stands for the consonant, then the sawtooth through three band-passes makes
      // the vowel.
      double x;
      if (i < onset) {
        x = 0.3 * fricative.Process(noise.White()) * Window(Seconds(i), 0, Seconds(onset), 0.005);
      } else {
        const double u = Seconds(i - onset) / len;
        // The pitch glides by up to a quarter within a syllable and sinks by up to a tenth over
        // the line, as in a spoken sentence. With Pitch 50 the base is 140 Hz.
        const double g = glottis.Next(base * (1 + rise * u) * (1 - 0.1 * t / seconds));
        x = Window(u, 0, 1, 0.2) * (f1.Process(static_cast<float>(g)) + 0.6 * f2.Process(static_cast<float>(g)) +
                                    0.25 * f3.Process(static_cast<float>(g)));
      }
      s[static_cast<size_t>(from + i)] += static_cast<float>(x);
    }
    // About one syllable in four is followed by a longer gap, which breaks the babble into words.
    t += Seconds(onset + body) + (rng.Uniform() < 0.25 ? rng.Range(0.05, 0.12) : 0.01);
  }
  return s;
}

// Feed-forward compression on a smoothed level: the radio's even, pressed voice.
void Compress(Mono& s, double thresholdDb, double ratio) {
  double level = 0;
  // Time constants of 5 ms going up and 80 ms coming down: quick enough to catch a loud syllable,
  // slow enough not to pump between the cycles of a voice.
  const double attack = std::exp(-1.0 / (0.005 * Rate)), release = std::exp(-1.0 / (0.08 * Rate));
  const double peak = Peak(s);
  for (float& v : s) {
    // The level is measured against the clip's own peak, so the threshold does not depend on how
    // loud the input is.
    const double x = std::fabs(v) / std::max(peak, 1e-9);
    level = x > level ? attack * level + (1 - attack) * x : release * level + (1 - release) * x;
    const double over = Db(level) - thresholdDb;
    // With threshold -22 and ratio 4, a level of -10 is 12 dB over and is lowered by 9, leaving 3
    // dB over.
    if (over > 0) v = static_cast<float>(v * FromDb(-over * (1 - 1 / ratio)));
  }
}

Mono Radio(Mono speech, Rng& rng) {
  Filter2(speech, Biquad::HighPass(300));
  Filter2(speech, Biquad::LowPass(3400));
  Compress(speech, -22, 4);
  // Compression leaves the peak at an unknown height. Setting it to 0.6 gives each line the same
  // amount of clipping in the next step.
  Scale(speech, 0.6 / std::max(Peak(speech), 1e-9));
  for (float& v : speech) v = SoftClip(v, 1.8f);
  // Squelch: a click as the key goes down, a hiss as it comes up; static under the words.
  const int head = Frames(0.06), tail = Frames(0.12);
  // The extra 0.18 s is the same figure MakeVoice adds when it checks a radio line's length.
  // Change them together.
  Mono out(speech.size() + static_cast<size_t>(head + tail));
  Add(out, speech, 1, head);
  Noise noise(rng.Next());
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = Seconds(static_cast<int>(i)), end = Seconds(static_cast<int>(out.size()));
    const double click = Attack(t, 0.002) * Decay(t, 0.012);
    const double hiss = Window(t, end - Seconds(tail), end, 0.01) * 0.25;
    out[i] += static_cast<float>((0.02 + 0.5 * click + hiss) * noise.White());
  }
  // The click, hiss and static were added after the speech was filtered, so the band is applied
  // again over the whole mix.
  for (int k = 0; k < 3; ++k) Filter(out, Biquad::LowPass(3200));
  Filter2(out, Biquad::HighPass(300));
  return out;
}

Mono Cabin(Mono speech) {
  Filter(speech, Biquad::HighPass(140));
  Filter(speech, Biquad::Peak(2500, 1.0, 3));
  Compress(speech, -18, 2.5);
  // A small room with little of it mixed in. The two outputs are averaged back to mono, and the
  // buffer is not lengthened, so the echo after the last word is cut off.
  Reverb room(0.2, 0.6, 0.12);
  for (float& v : speech) {
    float l, r;
    room.Process(v, v, l, r);
    v = 0.5f * (l + r);
  }
  Filter2(speech, Biquad::LowPass(7000));
  return speech;
}
}  // namespace

bool EspeakAvailable() { return Run({"espeak-ng", "--version"}) == 0; }

BakedClip MakeVoice(const VoiceLine& line, bool espeakFound, const std::filesystem::path& scratch) {
  Rng rng(line.Seed);
  Mono speech;
  int speed = line.Speed;
  if (espeakFound) {
    // Faster or slower until the line fits its bounds (a radio call is a few seconds).
    for (int tries = 0; tries < 8; ++tries) {
      speech = Speak(line, speed, scratch);
      // Speech is already trimmed here, so the bounds apply to the words and not to the silence
      // around them.
      const double length = Seconds(static_cast<int>(speech.size())) + (line.Radio ? 0.18 : 0);
      if (line.MaxSeconds > 0 && length > line.MaxSeconds && speed < 400)
        speed += 25;
      else if (line.MinSeconds > 0 && length < line.MinSeconds && speed > 100)
        speed -= 20;
      else
        break;
    }
  } else {
    // Babble draws from the same generator that Radio uses next, so a line's static differs
    // between the two ways of making it but repeats for the same seed.
    speech = Babble(line, rng);
  }
  Mono out = line.Radio ? Radio(std::move(speech), rng) : Cabin(std::move(speech));
  FadeEdges(out, 0.002, 0.01);
  // Level is only passed on here. Normalise applies it later, so the loudness left by the radio
  // and cabin steps does not matter.
  return BakedClip{.Name = line.Name,
                   .Channels = 1,
                   .Samples = std::move(out),
                   .Loop = false,
                   .Level = line.Level,
                   .Note = espeakFound ? "voice=espeak-ng speed=" + std::to_string(speed) : "voice=babble"};
}

}  // namespace tv
