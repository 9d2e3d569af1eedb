/*
 * Assembles WAV files byte by byte in memory, hands them to the clip parser and compares the
 * outcome with hand-worked samples or with part of an error text. The small writers nest: fields
 * go into chunks and chunks into a RIFF container, and each level can be told to lie about a size,
 * an alignment or a tag, so a malformed file differs from a good one in one chosen place. A
 * further test goes through a real file on disk, and the last checks generated clips for range,
 * finite values and a smooth loop point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace tv {
namespace {

// Low byte first, as RIFF stores its numbers: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// The tests fill this by position, as in {3, 2, 48000, 32}, so the order of the fields must stay:
// format, channels, rate, bits. The last two fields are set by name where a test needs them.
struct Fmt {
  uint16_t Format = 1, Channels = 1;
  uint32_t Rate = 22050;
  uint16_t Bits = 16;
  int BlockAlign = -1;  // -1: the right value
  uint32_t Size = 16;
};

std::vector<uint8_t> FmtChunk(const Fmt& f) {
  std::vector<uint8_t> b;
  PutTag(b, "fmt ");
  Put32(b, f.Size);
  // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4. Any non-negative BlockAlign replaces it,
  // and the byte rate written below follows the replacement.
  uint16_t align = f.BlockAlign >= 0 ? f.BlockAlign : f.Channels * f.Bits / 8;
  Put16(b, f.Format);
  Put16(b, f.Channels);
  Put32(b, f.Rate);
  Put32(b, f.Rate * align);
  Put16(b, align);
  Put16(b, f.Bits);
  // A size above 16 is backed by real zero bytes, so the declared length and the body agree: a
  // size of 40 adds 24 of them.
  for (uint32_t i = 16; i < f.Size; ++i) b.push_back(0);
  return b;
}

std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body, int64_t declared = -1) {
  // With a declared size the header may disagree with the body, and no padding is added. Otherwise
  // an odd body gets one zero byte that the size leaves out: three bytes are declared as 3 but
  // take up 4, since RIFF chunks start on even offsets.
  std::vector<uint8_t> b;
  PutTag(b, tag);
  Put32(b, declared >= 0 ? static_cast<uint32_t>(declared) : static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (declared < 0 && body.size() % 2) b.push_back(0);
  return b;
}

std::vector<uint8_t> Riff(std::initializer_list<std::vector<uint8_t>> chunks, const char* form = "WAVE") {
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  // A placeholder, because the total is known only once the chunks are appended. The size counts
  // what follows the first eight bytes, so a container without chunks ends up with 4, the form tag
  // alone.
  Put32(b, 0);
  PutTag(b, form);
  for (auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
  uint32_t size = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &size, 4);
  return b;
}

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> v) {
  std::vector<uint8_t> b;
  // The cast keeps the bit pattern, so -32768 becomes 0x8000 and is written as 00 80.
  for (int16_t s : v) Put16(b, static_cast<uint16_t>(s));
  return b;
}
std::vector<uint8_t> Float32(std::initializer_list<float> v) {
  std::vector<uint8_t> b;
  for (float s : v) {
    uint32_t u;
    // Copies the bits of the float; a cast would convert the value to an integer instead.
    std::memcpy(&u, &s, 4);
    Put32(b, u);
  }
  return b;
}

TEST(WavTest, ReadsIntegerAndFloatInMonoAndStereo) {
  Fmt stereoFloat{3, 2, 48000, 32};
  Fmt extensible{0xFFFE, 2, 44100, 32};
  // Makes room for the extension: the body grows to 40 bytes, so the sub-format at offset 24 lies
  // inside it. The extra 8 in the index below skips the chunk's tag and size.
  extensible.Size = 40;
  auto extChunk = FmtChunk(extensible);
  // The sub-format code sits 24 bytes into the body.
  extChunk[8 + 24] = 3;

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int channels, rate;
    // Interleaved, so a stereo case lists left and right in turn.
    std::vector<float> samples;
  };
  const Case cases[] = {
      {"16-bit mono",
       Riff({FmtChunk({}), Chunk("data", Pcm16({0, 16384, -32768, 32767}))}),
       1,
       22050,
       {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
      {"16-bit stereo with an odd-sized chunk before the data",
       Riff({FmtChunk({1, 2, 44100, 16}), Chunk("LIST", {1, 2, 3}), Chunk("data", Pcm16({100, -100, 8192, -8192}))}),
       2,
       44100,
       {100 / 32768.0f, -100 / 32768.0f, 0.25f, -0.25f}},
      {"float stereo",
       Riff({FmtChunk(stereoFloat), Chunk("data", Float32({0.25f, -0.5f, 1.0f, 0.0f}))}),
       2,
       48000,
       {0.25f, -0.5f, 1.0f, 0.0f}},
      {"extensible float", Riff({extChunk, Chunk("data", Float32({0.1f, 0.2f}))}), 2, 44100, {0.1f, 0.2f}},
      {"non-finite floats become silence",
       Riff({FmtChunk({3, 1, 8000, 32}), Chunk("data", Float32({NAN, 0.5f, INFINITY}))}),
       1,
       8000,
       {0.0f, 0.5f, 0.0f}},
      {"a partial last frame is dropped",
       Riff({FmtChunk({1, 2, 8000, 16}), Chunk("data", Pcm16({1, 2, 3}))}),
       2,
       8000,
       {1 / 32768.0f, 2 / 32768.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = AudioClip::ParseWav(c.file, "clip", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Frequency(), c.rate);
    // Exact comparison works because dividing a 16-bit value by 32768, a power of two, loses
    // nothing in a float.
    EXPECT_EQ(clip->Samples(), c.samples);
    // Three 16-bit values in stereo make one whole frame, so that case expects 1 here.
    EXPECT_EQ(clip->Frames(), static_cast<int>(c.samples.size()) / c.channels);
  }
}

TEST(WavTest, MalformedFilesAreRejectedWithAReason) {
  auto data = Chunk("data", Pcm16({1, 2}));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    // Only a part of the message, so a case can pin down the cause without fixing the full
    // wording.
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "not a RIFF WAVE"},
      {"too short", {'R', 'I', 'F', 'F', 0, 0}, "not a RIFF WAVE"},
      {"big-endian RIFX",
       [] {
         auto f = Riff({FmtChunk({}), Chunk("data", Pcm16({1}))});
         f[3] = 'X';
         return f;
       }(),
       "not a RIFF WAVE"},
      {"not WAVE", Riff({FmtChunk({}), data}, "AVI "), "not a RIFF WAVE"},
      {"no format chunk", Riff({data}), "data chunk before the format chunk"},
      {"no chunks at all", Riff({}), "no format chunk"},
      {"format chunk too short", Riff({Chunk("fmt ", {1, 0, 1, 0}), data}), "format chunk too short"},
      {"8-bit", Riff({FmtChunk({1, 1, 8000, 8}), data}), "unsupported encoding"},
      {"24-bit", Riff({FmtChunk({1, 1, 8000, 24}), data}), "unsupported encoding"},
      {"ADPCM", Riff({FmtChunk({2, 1, 8000, 16}), data}), "unsupported encoding"},
      {"64-bit float", Riff({FmtChunk({3, 1, 8000, 64}), data}), "unsupported encoding"},
      {"short extensible", Riff({FmtChunk({0xFFFE, 1, 8000, 16}), data}), "extensible format chunk too short"},
      {"no channels", Riff({FmtChunk({1, 0, 8000, 16}), data}), "0 channels"},
      {"three channels", Riff({FmtChunk({1, 3, 8000, 16}), data}), "3 channels"},
      {"rate 0", Riff({FmtChunk({1, 1, 0, 16}), data}), "sample rate 0"},
      {"absurd rate", Riff({FmtChunk({1, 1, 4000000, 16}), data}), "sample rate"},
      {"wrong block alignment",
       [] {
         Fmt f;
         // The default format, 16-bit mono, needs 2 bytes per frame, so 3 contradicts the other
         // fields while all of them stay readable.
         f.BlockAlign = 3;
         return Riff({FmtChunk(f), Chunk("data", Pcm16({1, 2}))});
       }(),
       "block alignment"},
      {"no data chunk", Riff({FmtChunk({})}), "no data chunk"},
      {"data runs past the end", Riff({FmtChunk({}), Chunk("data", Pcm16({1, 2}), 400)}), "runs past the end"},
      {"chunk size near 4 GB", Riff({FmtChunk({}), Chunk("LIST", {}, 0xFFFFFFF0u), data}), "runs past the end"},
      {"empty data", Riff({FmtChunk({}), Chunk("data", {})}), "no audio frames"},
      {"data shorter than one frame", Riff({FmtChunk({1, 2, 8000, 16}), Chunk("data", Pcm16({1}))}), "no audio frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so an error logged for one file cannot satisfy the check for the
    // next.
    Log::Capture cap;
    std::string error;
    EXPECT_EQ(AudioClip::ParseWav(c.file, "broken.wav", &error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(cap.Contains(LogType::Error, "broken.wav"));
  }
}

TEST(WavTest, LoadsFromAFileAndReportsAMissingOne) {
  // The process id keeps test processes running at the same time from sharing a file.
  auto path = std::filesystem::temp_directory_path() / ("tv_wav_test_" + std::to_string(::getpid()) + ".wav");
  auto bytes = Riff({FmtChunk({}), Chunk("data", Pcm16({16384, -16384}))});
  {
    // The enclosing block closes the stream, which flushes the bytes before the clip is loaded
    // from the same path.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto clip = AudioClip::LoadWav(path.string());
  // Removed before the first assertion, so a failure leaves nothing behind, and the same path then
  // serves as the missing file below.
  std::filesystem::remove(path);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, -0.5f}));

  Log::Capture cap;
  std::string error;
  EXPECT_EQ(AudioClip::LoadWav(path.string(), &error), nullptr);
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

TEST(SynthTest, GeneratedClipsStayInRangeAndLoopSeamlessly) {
  struct Case {
    const char* name;
    std::shared_ptr<const AudioClip> clip;
    // Set only for clips meant to be repeated end to end; noise and chirp are not held to a smooth
    // wrap.
    bool loops;
  };
  const Case cases[] = {
      {"sine", AudioClip::SynthesizeTone("sine", 437, 0.5f), true},
      {"triangle", AudioClip::SynthesizeTone("tri", 220, 0.25f, AudioClip::Waveform::Triangle), true},
      {"engine hum", AudioClip::SynthesizeEngineHum("hum", 93, 1.0f), true},
      {"wind noise", AudioClip::SynthesizeNoise("wind", 0.5f, 400.0f), false},
      {"chirp", AudioClip::SynthesizeChirp("pickup", 600, 1200, 0.2f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.clip);
    float peak = 0, maxStep = 0;
    const auto& s = c.clip->Samples();
    for (size_t i = 0; i < s.size(); ++i) {
      ASSERT_TRUE(std::isfinite(s[i]));
      peak = std::max(peak, std::fabs(s[i]));
      if (i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
    }
    // The small allowance covers float rounding. The lower bound on the next line keeps a silent
    // clip from passing.
    EXPECT_LE(peak, 0.5f + 1e-5f);
    EXPECT_GT(peak, 0.1f);
    // Wrapping from the last sample to the first is no bigger a step than any inside the clip.
    if (c.loops) { EXPECT_LE(std::fabs(s.front() - s.back()), maxStep + 1e-6f); }
  }
  // Noise is repeatable by seed.
  EXPECT_EQ(AudioClip::SynthesizeNoise("a", 0.1f, 0, 0.5f, 7)->Samples(),
            AudioClip::SynthesizeNoise("b", 0.1f, 0, 0.5f, 7)->Samples());
  Log::Capture cap;
  // A negative duration yields no clip rather than an empty one.
  EXPECT_EQ(AudioClip::SynthesizeTone("bad", 440, -1.0f), nullptr);
  // Three samples cannot be divided into stereo frames, so the clip is refused and its name goes
  // to the log.
  EXPECT_EQ(AudioClip::FromSamples("odd", {0.1f, 0.2f, 0.3f}, 2, 8000), nullptr);
  EXPECT_TRUE(cap.Contains(LogType::Error, "odd"));
}

}  // namespace
}  // namespace tv
