/*
 * Turns the sound recipes into WAV files plus a text table. Jobs are gathered on one thread, slots
 * first, then engines, then winds. Worker threads fill in each job's clip and bring it to its
 * level, and a single thread then measures and writes the clips in job order, so the report does
 * not depend on which thread finished first. Problems collect in the result's failure list rather
 * than stopping the run, so one bake can report many. The table is written last, and only if that
 * list is still empty.
 */
#include "bake/sound/SoundBake.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "bake/sound/Synth.h"
#include "platform/audio/WavWriter.h"
#include "ui/SoundManager.h"

namespace tv {

namespace {
using namespace synth;

constexpr double PeakCeilingDb = -1.5;  // what the level is brought under
constexpr double PeakLimitDb = -1.0;    // what fails the bake
constexpr double SteadyLimitDb = 1.5;   // the music's 2 s windows around its loop level

// One clip to make. RunJobs fills either Clip or Failure, and Finish looks at Failure first, since
// Clip may be empty or half done after an exception.
struct Job {
  std::string Label;  // "clip 07", "engine 03"
  std::function<BakedClip()> Make;
  BakedClip Clip;
  std::string Failure;
};

// Brings the RMS to the clip's level, then lowers it if its peak would come near full scale.
void Normalise(BakedClip& c) {
  // Example: level -20 dBFS asks for an RMS of 0.1. A clip with RMS 0.05 and peak 0.6 gets gain 2,
  // which would put its peak at 1.2. The ceiling is 0.841, so the gain drops to about 1.40 and the
  // RMS ends near -23 dBFS: the peak wins over the level.
  const double rms = Rms(c.Samples);
  // Silence has no level to scale from, and dividing by it would give an infinite gain.
  if (rms <= 0) return;
  double gain = FromDb(c.Level) / rms;
  const double peak = Peak(c.Samples) * gain;
  if (peak > FromDb(PeakCeilingDb)) gain *= FromDb(PeakCeilingDb) / peak;
  Scale(c.Samples, gain);
  // What the file will hold, so that the report measures the file.
  for (float& v : c.Samples) v = static_cast<float>(WavWriter::ToPcm16(v)) / 32767.0f;
}

// How far the last sample is from the first against the clip's typical step, per channel.
std::string SeamFault(const BakedClip& c) {
  // When a loop wraps, the last sample is followed by the first, so that jump should look like any
  // other step. The typical step is the RMS of the differences between neighbours. With 0.01 as
  // the typical step, a jump may reach 4 * 0.01 + 0.002 = 0.042. The constant keeps nearly silent
  // loops from failing over tiny differences.
  const size_t frames = c.Samples.size() / static_cast<size_t>(c.Channels);
  for (int ch = 0; ch < c.Channels; ++ch) {
    auto at = [&](size_t f) {
      return static_cast<double>(c.Samples[f * static_cast<size_t>(c.Channels) + static_cast<size_t>(ch)]);
    };
    double steps = 0;
    for (size_t f = 1; f < frames; ++f) steps += (at(f) - at(f - 1)) * (at(f) - at(f - 1));
    const double typical = std::sqrt(steps / static_cast<double>(std::max<size_t>(frames - 1, 1)));
    const double jump = std::fabs(at(0) - at(frames - 1));
    if (jump > 4 * typical + 0.002) {
      char text[128];
      std::snprintf(text, sizeof text, "its loop seam jumps by %.4f (a typical step is %.4f)", jump, typical);
      return text;
    }
  }
  return "";
}

// The largest distance of a 2 s window's level from the whole loop's, in dB (windows wrap).
double Unsteadiness(const BakedClip& c) {
  // Frames are counted per channel, so window and hop mean the same time in mono and stereo. A
  // window starts each half second, and the modulo below carries the late ones over the seam, as
  // playback would.
  const long frames = static_cast<long>(c.Samples.size()) / c.Channels, window = Frames(2), hop = Frames(0.5);
  const double whole = Db(Rms(c.Samples));
  double worst = 0;
  for (long start = 0; start < frames; start += hop) {
    double e = 0;
    for (long f = start; f < start + window; ++f)
      for (int ch = 0; ch < c.Channels; ++ch) {
        const double v = c.Samples[static_cast<size_t>((f % frames) * c.Channels + ch)];
        e += v * v;
      }
    worst = std::max(worst, std::fabs(Db(std::sqrt(e / static_cast<double>(window * c.Channels))) - whole));
  }
  return worst;
}

std::string Line(const std::string& label, const BakedClip& c) {
  char text[256];
  const double seconds = static_cast<double>(c.Samples.size()) / c.Channels / Rate;
  std::snprintf(text, sizeof text, "%s %s seconds=%.2f rms_dbfs=%.1f peak_dbfs=%.1f loop=%s", label.c_str(),
                c.Name.c_str(), seconds, Db(Rms(c.Samples)), Db(Peak(c.Samples)), c.Loop ? "yes" : "no");
  std::string line = text;
  if (!c.Note.empty()) line += " " + c.Note;
  return line;
}

std::string Number(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Which recipe makes each slot: the score, a voice line or a synthesis recipe, by name.
void SlotJobs(const SoundRecipes& recipes, bool espeak, const std::filesystem::path& scratch, std::vector<Job>& jobs,
              std::vector<std::string>& failures) {
  // A slot must be matched by exactly one recipe. MenuMusic already has the score, so a voice or
  // effect of that name counts as a second one and fails too. The lambdas hold references into the
  // recipes, which therefore must stay alive and unmoved until RunJobs returns.
  for (int i = 0; i < SoundManager::SoundCount; ++i) {
    const std::string name(SoundManager::SoundNames[static_cast<size_t>(i)]);
    std::vector<std::function<BakedClip()>> makers;
    if (name == "MenuMusic") makers.emplace_back([&recipes] { return MakeMusic(recipes.Music); });
    for (const VoiceLine& v : recipes.Voices)
      if (v.Name == name) makers.emplace_back([&v, espeak, scratch] { return MakeVoice(v, espeak, scratch); });
    for (const SoundRecipe& r : recipes.Clips)
      if (r.Name == name) makers.emplace_back([&r] { return MakeEffect(r); });
    if (makers.size() != 1) {
      failures.push_back("slot " + Number(i) + " " + name +
                         (makers.empty() ? " has no recipe" : " has more than one recipe"));
      continue;
    }
    jobs.push_back({"clip " + Number(i), makers.front(), {}, {}});
  }
  // The check in the other direction: a recipe whose name matches no slot, such as a misspelt one,
  // would otherwise be dropped without a word.
  auto known = [](const std::string& name) {
    return std::find(SoundManager::SoundNames.begin(), SoundManager::SoundNames.end(), name) !=
           SoundManager::SoundNames.end();
  };
  for (const SoundRecipe& r : recipes.Clips)
    if (!known(r.Name)) failures.push_back(r.Source + ": " + r.Name + " is not a sound of the game");
  for (const VoiceLine& v : recipes.Voices)
    if (!known(v.Name)) failures.push_back(v.Source + ": " + v.Name + " is not a sound of the game");
}

void RunJobs(std::vector<Job>& jobs, int threads) {
  // The shared counter hands each index to one thread. A thread writes only to the job it drew and
  // the vector keeps its size meanwhile, so no lock is needed.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      // An exception that escaped a thread would end the whole program, so it is kept as text for
      // Finish to report.
      try {
        jobs[i].Clip = jobs[i].Make();
        Normalise(jobs[i].Clip);
      } catch (const std::exception& e) { jobs[i].Failure = jobs[i].Label + ": " + e.what(); }
    }
  };
  std::vector<std::thread> pool;
  // The calling thread works as well, so 4 threads means 3 in the pool. Zero or a negative number
  // leaves the caller to do everything.
  for (int t = 1; t < std::clamp(threads, 1, 16); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

// Writes one clip and its line, or says why it fails the bake.
void Finish(Job& job, const std::filesystem::path& outDir, SoundBakeResult& result) {
  // A job that threw, or that made no samples, gets no table line and no file. The later checks
  // only add failures, so a clip with a bad seam is still written and can be listened to.
  if (!job.Failure.empty()) {
    result.Failures.push_back(job.Failure);
    return;
  }
  const BakedClip& c = job.Clip;
  if (c.Samples.empty()) {
    result.Failures.push_back(job.Label + " " + c.Name + ": the recipe made no sound");
    return;
  }
  std::string line = Line(job.Label, c);
  if (c.Name == "MenuMusic") {
    const double unsteady = Unsteadiness(c);
    char text[48];
    std::snprintf(text, sizeof text, " steady_db=%.2f", unsteady);
    line += text;
    if (unsteady > SteadyLimitDb)
      result.Failures.push_back(job.Label + " " + c.Name + ": a 2 s window is " + text + " dB off the loop's level");
  }
  result.Lines.push_back(line);
  // Normalise aims half a dB lower than this limit, which leaves room for the rounding to 16 bits.
  if (Db(Peak(c.Samples)) > PeakLimitDb) result.Failures.push_back(job.Label + " " + c.Name + ": peaks above -1 dBFS");
  if (c.Loop)
    if (std::string fault = SeamFault(c); !fault.empty())
      result.Failures.push_back(job.Label + " " + c.Name + ": " + fault);
  std::string error;
  if (!WavWriter::WriteFile(outDir / (c.Name + ".wav"), c.Samples, c.Channels, Rate, &error))
    result.Failures.push_back(job.Label + " " + c.Name + ": " + error);
  // 44 bytes of WAV header and two bytes per 16-bit sample.
  result.Bytes += 44 + c.Samples.size() * 2;
}
}  // namespace

SoundBakeResult BakeSounds(const SoundRecipes& recipes, const std::vector<PlaneInternalData>& planes,
                           const std::filesystem::path& outDir, int threads) {
  SoundBakeResult result;
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  const std::filesystem::path table = outDir / "clips.txt";
  std::filesystem::remove(table, ec);  // a failed bake leaves no table behind
  const std::filesystem::path scratch = outDir / ".voices";
  std::filesystem::create_directories(scratch, ec);

  const bool espeak = EspeakAvailable();
  std::vector<Job> jobs;
  SlotJobs(recipes, espeak, scratch, jobs, result.Failures);
  // Engines and aircraft are paired by index. A mismatch is a failure, and the loop below stops at
  // the shorter list so that it stays in range.
  if (recipes.Engines.size() != planes.size())
    result.Failures.push_back("engines.json lists " + std::to_string(recipes.Engines.size()) + " engines for " +
                              std::to_string(planes.size()) + " aircraft");
  for (size_t id = 0; id < std::min(planes.size(), recipes.Engines.size()); ++id) {
    const EngineRecipe& e = recipes.Engines[id];
    const PlaneInternalData& plane = planes[id];
    // The number is taken before the push, so with one job per slot the engines continue where the
    // slots end, and the winds follow them.
    jobs.push_back({"clip " + Number(static_cast<int>(jobs.size())),
                    [&e, &plane, &recipes] { return MakeEngine(e, plane, recipes); },
                    {},
                    {}});
  }
  for (const WindRecipe& w : recipes.Winds)
    jobs.push_back(
        {"clip " + Number(static_cast<int>(jobs.size())), [&w, &recipes] { return MakeWind(w, recipes); }, {}, {}});

  RunJobs(jobs, threads);
  for (Job& job : jobs) Finish(job, outDir, result);
  for (size_t id = 0; id < planes.size(); ++id)
    result.Lines.push_back("aircraft " + Number(static_cast<int>(id)) +
                           " engine=" + EngineClipName(static_cast<int>(id)) +
                           " wind=" + WindClipName(AircraftSoundSize(planes[id])));
  char summary[160];
  std::snprintf(summary, sizeof summary, "sounds: clips=%zu size_mb=%.1f voices=%s", jobs.size(), result.Bytes / 1e6,
                espeak ? "espeak-ng" : "babble (espeak-ng not found: formant babble instead of speech)");
  result.Lines.push_back(summary);
  // The voice jobs write their temporary files here, so this has to wait until RunJobs has joined
  // its threads.
  std::filesystem::remove_all(scratch, ec);

  if (result.Failures.empty()) {
    std::ofstream out(table);
    for (const std::string& line : result.Lines) out << line << '\n';
    if (!out) result.Failures.push_back("cannot write " + table.string());
  }
  return result;
}

}  // namespace tv
