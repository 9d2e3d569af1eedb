/*
 * Measures made-up clips whose level, silence and pitch are known beforehand, and compares the
 * figures and their printed form with values worked out by hand. The level cases share one clip
 * that is half tone and half silence, so the chosen time range alone decides the result.
 */
#include "app/WavStat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tv;

namespace {
constexpr int Rate = 48000;

// Two seconds: a tone in the first, silence in the second, both channels alike.
std::shared_ptr<const AudioClip> ToneThenSilence(double hz, double amplitude) {
  std::vector<float> s(2 * 2 * Rate, 0.0f);
  // Only the first 48000 frames are written; the other half keeps the zeros from the constructor.
  for (int i = 0; i < Rate; ++i)
    s[2 * i] = s[2 * i + 1] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / Rate));
  return AudioClip::FromSamples("t", std::move(s), 2, Rate);
}
}  // namespace

TEST(WavStat, LevelsSilenceAndSpectrumBetweenTimes) {
  auto clip = ToneThenSilence(1000, 0.5);
  struct Case {
    double from, to;
    double rms, peak;
    bool zero;
    double seconds;
  };
  // A To of -1 means up to the end of the clip: from 1 gives one second, from 0 gives two. An
  // empty range counts as zero and lasts 0 seconds.
  const Case cases[] = {
      {0, 1, -9.03, -6.02, false, 1},          // a sine at half scale: rms 3 dB under its peak
      {1, -1, -INFINITY, -INFINITY, true, 1},  // every sample exactly 0
      {0, -1, -12.04, -6.02, false, 2},        // half of the time silent: 3 dB less
      {0.5, 0.5, -INFINITY, -INFINITY, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    WavStats s = MeasureWav(*clip, {.From = c.from, .To = c.to});
    // The difference of two infinities is not a number, so EXPECT_NEAR cannot compare them.
    if (std::isinf(c.rms))
      EXPECT_TRUE(std::isinf(s.RmsDbfs));
    else
      EXPECT_NEAR(s.RmsDbfs, c.rms, 0.02);
    if (!std::isinf(c.peak)) { EXPECT_NEAR(s.PeakDbfs, c.peak, 0.02); }
    EXPECT_EQ(s.Zero, c.zero);
    EXPECT_NEAR(s.Seconds, c.seconds, 1e-9);
  }
  const WavStatRequest spectrum{.To = 1, .Centroid = true, .AboveHz = 4000};
  WavStats low = MeasureWav(*clip, spectrum);
  WavStats high = MeasureWav(*ToneThenSilence(6000, 0.5), spectrum);
  EXPECT_NEAR(low.CentroidHz, 1000, 30);
  EXPECT_NEAR(high.CentroidHz, 6000, 60);
  EXPECT_LT(low.EnergyAbove, 1e-4);
  EXPECT_GT(high.EnergyAbove, 0.999);
  EXPECT_EQ(FormatWavStats(MeasureWav(*clip, {.From = 1}), {.From = 1}),
            "rms_dbfs=-inf peak_dbfs=-inf zero=yes seconds=1.000");
  // Sixty characters end inside the word before the centroid's value, which is only known within a
  // tolerance.
  EXPECT_EQ(FormatWavStats(low, spectrum).substr(0, 60),
            "rms_dbfs=-9.03 peak_dbfs=-6.02 zero=no seconds=1.000 centroi");
}
