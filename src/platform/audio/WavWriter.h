#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace tv {

// Writes 16-bit PCM WAV files from float samples (clamped to -1 .. 1, rounded to the nearest
// step), in pieces as they come: the header's sizes are filled in when the file is closed.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False with the reason when the file cannot be created.
  bool Open(const std::filesystem::path& path, int channels, int sampleRate, std::string* error);
  bool IsOpen() const { return file_ != nullptr; }
  // Interleaved samples, a whole number of frames.
  void Write(std::span<const float> interleaved);
  // Completes the header; false with the reason when the disk refused some of it.
  bool Close(std::string* error);
  int64_t FramesWritten() const { return frames_; }

  static int16_t ToPcm16(float v);
  // One whole clip in one go.
  static bool WriteFile(const std::filesystem::path& path, std::span<const float> interleaved, int channels,
                        int sampleRate, std::string* error);

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  int channels_ = 1;
  int64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace tv
