/*
 * Runs the game headless with audio recording on and checks what lands on disk. Two runs with the
 * same options must give byte-identical files, and a recording path that cannot be opened must
 * come back as the run's failure. The fixture makes a randomly named folder for a test, and
 * Options points the recordings of a run into it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/GameRun.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AudioRecordingTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    std::random_device rd;
    dir = fs::temp_directory_path() / ("tervalis-audio-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    Log::SetEcho(true);
    fs::remove_all(dir);
  }
  RunOptions Options(const std::string& tag) {
    RunOptions o;
    o.InMemoryStore = true;
    o.Frames = 240;
    if (const char* src = std::getenv("TV_SOURCE_DIR")) o.ContentDir = fs::path(src) / "content";
    // Tag "a" gives a.wav, the folder a/ and a.txt, so two tags can share one folder and a test
    // can name a file as tag plus suffix.
    o.Audio = {.Master = dir / (tag + ".wav"), .StemsDir = dir / tag, .Marks = dir / (tag + ".txt")};
    return o;
  }
  fs::path dir;
};
}  // namespace

TEST_F(AudioRecordingTest, HeadlessRunsRecordTheSameSoundEveryTime) {
  RunReport a = RunHeadless(Options("a"));
  ASSERT_TRUE(a.Failure.empty()) << a.Failure;
  EXPECT_EQ(a.Values["audio_seconds"], "4.000") << "240 frames of 1/60 s";
  RunReport b = RunHeadless(Options("b"));
  ASSERT_TRUE(b.Failure.empty()) << b.Failure;
  for (const char* f : {".wav", "/Music.wav", "/Effects.wav", "/RadioChatter.wav", ".txt"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(fs::exists(dir / (std::string("a") + f)));
    EXPECT_EQ(Bytes(dir / (std::string("a") + f)), Bytes(dir / (std::string("b") + f)));
  }
  // The menu music plays in the menus, and nothing else does.
  auto peak = [&](const char* f) {
    // A clip that does not load reads as peak 0; the loop above has already checked that these
    // files exist.
    auto clip = AudioClip::LoadWav((dir / f).string());
    float p = 0;
    if (clip)
      for (float v : clip->Samples()) p = std::max(p, std::fabs(v));
    return p;
  };
  EXPECT_GT(peak("a/Music.wav"), 0.01f);
  EXPECT_GT(peak("a.wav"), 0.01f);
  EXPECT_EQ(peak("a/RadioChatter.wav"), 0.0f);
}

TEST_F(AudioRecordingTest, AnUnwritableFileStopsTheRunWithTheReason) {
  RunOptions o = Options("x");
  // The folder "missing" is not created, so the file cannot be opened there.
  o.Audio.Master = dir / "missing" / "out.wav";
  RunReport r = RunHeadless(o);
  EXPECT_NE(r.Failure.find("cannot create"), std::string::npos) << r.Failure;
}
