/*
 * Drives the mixer's render function without a sound device and, while recording, stores what it
 * produces. Start keeps the callback and rate; after that either Update turns elapsed time into a
 * number of frames, or Pull asks for an exact number. Both add to rendered_, the clock that Mark
 * stamps into the marks file. StartRecording opens the outputs and switches the mode, and
 * FinishRecording closes them, called from Shutdown or the destructor if nobody did so earlier.
 */
#include "platform/audio/null/NullAudioBackend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace tv {

namespace {
using G = AudioMixer::Group;
// The position here is also the index into stems_ and stemBuffers_, so the order and the count
// must match those arrays.
constexpr G StemGroups[] = {G::Music, G::Effects, G::RadioChatter};

// A mark's name is one word in its line, whatever the script wrote.
std::string MarkWord(std::string_view name) {
  std::string word(name.empty() ? "_" : name);
  // The unsigned comparison leaves UTF-8 bytes above 0x7F alone; "boss fight" becomes
  // "boss_fight".
  for (char& c : word)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) c = '_';
  return word;
}
}  // namespace

NullAudioBackend::~NullAudioBackend() {
  if (recording_) FinishRecording(nullptr);
}

bool NullAudioBackend::Start(int requestedRate, RenderFn render) {
  rate_ = requestedRate > 0 ? requestedRate : 48000;
  render_ = std::move(render);
  return true;
}

void NullAudioBackend::Shutdown() {
  if (recording_) {
    std::string error;
    if (!FinishRecording(&error)) Log::Error("Audio recording: " + error);
  }
  render_ = nullptr;
}

const std::vector<float>& NullAudioBackend::Pull(int frames) {
  frames = std::max(frames, 0);
  buffer_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  if (render_ && frames > 0) render_(RenderTarget{.Master = buffer_.data()}, frames);
  rendered_ += frames;
  return buffer_;
}

void NullAudioBackend::Update(double realDelta) {
  if (mode_ == Modes::OnDemand || !render_) return;
  // In step with the game clock: each frame covers its own real time, no more, no less.
  carry_ += std::clamp(realDelta, 0.0, 1.0) * rate_;
  // The fraction of a frame stays in carry_ for the next call. At 44100 Hz a delta of 1/144 s is
  // 306.25 frames: 306 are rendered now, and the quarters add up to one extra frame about every
  // fourth call.
  const int frames = static_cast<int>(carry_);
  carry_ -= frames;
  if (frames <= 0) return;
  if (mode_ == Modes::Record) {
    Record(frames);
  } else {
    render_(RenderTarget{}, frames);
    rendered_ += frames;
  }
}

void NullAudioBackend::Record(int frames) {
  const size_t n = static_cast<size_t>(frames) * 2;
  buffer_.resize(n);
  RenderTarget target{.Master = buffer_.data()};
  // Open stems get buffers of the same length as the master, so all the files stay aligned sample
  // for sample.
  for (size_t i = 0; i < stems_.size(); ++i) {
    if (!stems_[i].IsOpen()) continue;
    stemBuffers_[i].resize(n);
    target.Groups[static_cast<size_t>(StemGroups[i])] = stemBuffers_[i].data();
  }
  render_(target, frames);
  rendered_ += frames;
  master_.Write(buffer_);
  for (size_t i = 0; i < stems_.size(); ++i)
    if (stems_[i].IsOpen()) stems_[i].Write(stemBuffers_[i]);
}

void NullAudioBackend::Mark(std::string_view name) {
  if (!marks_) return;
  std::fprintf(marks_.get(), "mark %s %.6f\n", MarkWord(name).c_str(), SecondsRendered());
}

bool NullAudioBackend::StartRecording(const AudioRecordingDef& def, std::string* error) {
  // The files take the current rate_, so Start has to come first.
  if (!def.Master.empty() && !master_.Open(def.Master, 2, rate_, error)) return false;
  if (!def.StemsDir.empty()) {
    std::error_code ec;
    // A failure here is not reported by itself; it surfaces when the first stem cannot be opened.
    std::filesystem::create_directories(def.StemsDir, ec);
    for (size_t i = 0; i < stems_.size(); ++i) {
      const auto path = def.StemsDir / (std::string(AudioMixer::GroupName(StemGroups[i])) + ".wav");
      if (!stems_[i].Open(path, 2, rate_, error)) return false;
    }
  }
  if (!def.Marks.empty()) {
    marks_.reset(std::fopen(def.Marks.c_str(), "w"));
    if (!marks_) {
      if (error) *error = "cannot create " + def.Marks.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  recording_ = true;
  mode_ = Modes::Record;
  return true;
}

bool NullAudioBackend::FinishRecording(std::string* error) {
  bool ok = master_.Close(error);
  // Close stands left of && so that each stem is closed even when an earlier file failed.
  for (WavWriter& w : stems_) ok = w.Close(error) && ok;
  if (marks_) {
    // The result of the fclose inside reset() is lost, so write errors are collected here first.
    const bool flushed = std::fflush(marks_.get()) == 0 && !std::ferror(marks_.get());
    if (!flushed && error) *error = "writing the marks failed";
    ok = flushed && ok;
    marks_.reset();
  }
  recording_ = false;
  // A mode set by hand during the recording is kept.
  if (mode_ == Modes::Record) mode_ = Modes::Advance;
  return ok;
}

}  // namespace tv
