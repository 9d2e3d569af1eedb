/*
 * Streams interleaved float samples into a 16-bit PCM WAV file, so the length need not be known up
 * front. Open writes a 44-byte header that describes an empty file, Write converts and appends
 * samples while counting frames, and Close seeks back to patch the two size fields from that
 * count. A failed write is kept in failed_ and reported by Close, so a full disk shows up there
 * and not in Write.
 */
#include "platform/audio/WavWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace tv {

namespace {
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
constexpr size_t HeaderSize = 44;

// Numbers go out byte by byte, lowest first, so the host's byte order does not matter. Stereo at
// 48000 Hz gives 192000 bytes per second and 4 bytes per frame.
void Header(uint8_t* h, int channels, int rate, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // integer PCM
  Put16(h + 22, static_cast<uint32_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate * channels * 2));
  Put16(h + 32, static_cast<uint32_t>(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}
}  // namespace

WavWriter::~WavWriter() {
  if (file_) Close(nullptr);
}

int16_t WavWriter::ToPcm16(float v) {
  if (std::isnan(v)) return 0;
  // Both directions scale by 32767, so -32768 does not occur. 0.5 gives 16383.5, which lrint takes
  // to the even 16384 in the default rounding mode.
  if (v <= -1.0f) return -32767;
  if (v >= 1.0f) return 32767;
  return static_cast<int16_t>(std::lrint(v * 32767.0f));
}

bool WavWriter::Open(const std::filesystem::path& path, int channels, int sampleRate, std::string* error) {
  if (file_) Close(nullptr);
  if (channels < 1 || channels > 2 || sampleRate <= 0) {
    if (error) *error = "unsupported shape for " + path.string();
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  uint8_t h[HeaderSize];
  Header(h, channels, sampleRate, 0);  // Close fills in the sizes
  failed_ = std::fwrite(h, 1, HeaderSize, file_) != HeaderSize;
  return true;
}

void WavWriter::Write(std::span<const float> interleaved) {
  if (!file_ || interleaved.empty()) return;
  std::vector<uint8_t> bytes(interleaved.size() * 2);
  for (size_t i = 0; i < interleaved.size(); ++i) Put16(&bytes[2 * i], static_cast<uint16_t>(ToPcm16(interleaved[i])));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  frames_ += static_cast<int64_t>(interleaved.size()) / channels_;
}

bool WavWriter::Close(std::string* error) {
  if (!file_) return true;
  const uint64_t data = static_cast<uint64_t>(frames_) * channels_ * 2;
  // The size at offset 4 is 36 + data and has to fit in 32 bits; beyond that the sizes are left
  // unpatched and Close fails.
  bool ok = !failed_ && data <= 0xFFFFFFFFull - 36;
  if (ok) {
    uint8_t size[4];
    Put32(size, static_cast<uint32_t>(36 + data));
    ok = std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    Put32(size, static_cast<uint32_t>(data));
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  }
  // fclose stands first so that the file is closed even after an earlier failure. It also flushes
  // buffered samples, so it can be the first call to notice a full disk.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok && error) *error = "writing " + path_.string() + " failed";
  return ok;
}

bool WavWriter::WriteFile(const std::filesystem::path& path, std::span<const float> interleaved, int channels,
                          int sampleRate, std::string* error) {
  WavWriter w;
  if (!w.Open(path, channels, sampleRate, error)) return false;
  w.Write(interleaved);
  return w.Close(error);
}

}  // namespace tv
