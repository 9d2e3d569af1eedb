/*
 * Measures level, peak, silence and, on request, spectrum figures over a stretch of a clip, then
 * formats them as one line. MeasureWav takes the levels from each channel's samples and mixes them
 * to mono in the same pass; Analyse sums that mix's spectrum frame by frame through Fft.
 * FormatWavStats needs the same request that was measured, since it decides which figures appear.
 */
#include "app/WavStat.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace tv {

namespace {
// Must stay a power of two for Fft. At 48000 Hz a bin is 48000 / 4096, about 11.7 Hz wide.
constexpr int FftSize = 4096;

// In-place, unscaled radix-2 transform.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the elements in bit-reversed order, with j counting from the top bit down: for n = 8,
  // index 1 trades with 4 and 3 with 6. Swapping only when i < j keeps a pair from being swapped
  // back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * M_PI / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

double Db(double linear) { return linear > 0 ? 20 * std::log10(linear) : -INFINITY; }

struct Spectrum {
  std::vector<double> Magnitude, Power;  // per bin, summed over the frames
};

// The mono mix's spectrum over Hann windows with half overlap.
Spectrum Analyse(const std::vector<double>& mono) {
  // Real input mirrors its upper half, so bins 0 to 2048 hold everything up to half the sample
  // rate.
  Spectrum sum{std::vector<double>(FftSize / 2 + 1, 0.0), std::vector<double>(FftSize / 2 + 1, 0.0)};
  std::vector<std::complex<double>> frame(FftSize);
  const size_t hop = FftSize / 2;
  // An empty mix still gets one frame, all zeros.
  for (size_t start = 0; start < std::max<size_t>(mono.size(), 1); start += hop) {
    for (int i = 0; i < FftSize; ++i) {
      const size_t k = start + static_cast<size_t>(i);
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / FftSize);
      frame[static_cast<size_t>(i)] = k < mono.size() ? mono[k] * w : 0.0;
    }
    Fft(frame);
    for (size_t b = 0; b < sum.Magnitude.size(); ++b) {
      sum.Magnitude[b] += std::abs(frame[b]);
      sum.Power[b] += std::norm(frame[b]);
    }
    // Stops once a frame reaches the end: 5000 samples take frames at 0 and 2048, not a third at
    // 4096.
    if (start + FftSize >= mono.size()) break;
  }
  return sum;
}
}  // namespace

WavStats MeasureWav(const AudioClip& clip, const WavStatRequest& r) {
  const int rate = clip.Frequency(), channels = clip.Channels();
  const int64_t total = clip.Frames();
  const int64_t from = std::clamp<int64_t>(static_cast<int64_t>(std::llround(std::max(0.0, r.From) * rate)), 0, total);
  // The end is clamped to no less than the start, so a reversed or late range is empty, never
  // negative.
  const int64_t to =
      r.To < 0 ? total : std::clamp<int64_t>(static_cast<int64_t>(std::llround(r.To * rate)), from, total);
  WavStats s;
  s.Seconds = static_cast<double>(to - from) / rate;
  double energy = 0, peak = 0;
  std::vector<double> mono(static_cast<size_t>(to - from));
  for (int64_t f = from; f < to; ++f) {
    double m = 0;
    for (int c = 0; c < channels; ++c) {
      const double v = clip.Sample(static_cast<int>(f), c);
      energy += v * v;
      peak = std::max(peak, std::fabs(v));
      if (v != 0) s.Zero = false;
      m += v;
    }
    // Opposite channels cancel here but not in the levels: 0.5 and -0.5 mix to 0 while their RMS
    // is 0.5.
    mono[static_cast<size_t>(f - from)] = m / channels;
  }
  const double count = static_cast<double>(to - from) * channels;
  s.RmsDbfs = count > 0 ? Db(std::sqrt(energy / count)) : -INFINITY;
  s.PeakDbfs = Db(peak);
  if (r.Centroid || r.AboveHz >= 0) {
    const Spectrum spectrum = Analyse(mono);
    const double binHz = static_cast<double>(rate) / FftSize;
    double weighted = 0, magnitude = 0, power = 0, above = 0;
    for (size_t b = 0; b < spectrum.Magnitude.size(); ++b) {
      const double hz = static_cast<double>(b) * binHz;
      weighted += hz * spectrum.Magnitude[b];
      magnitude += spectrum.Magnitude[b];
      power += spectrum.Power[b];
      // With no limit asked for, AboveHz is negative and all bins count; the figure is then not
      // printed.
      if (hz > r.AboveHz) above += spectrum.Power[b];
    }
    s.CentroidHz = magnitude > 0 ? weighted / magnitude : 0;
    s.EnergyAbove = power > 0 ? above / power : 0;
  }
  return s;
}

std::string FormatWavStats(const WavStats& s, const WavStatRequest& r) {
  char line[256];
  // C libraries may spell infinity differently, so the text is fixed here.
  auto db = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::isinf(v) ? std::string("-inf") : std::string(text);
  };
  std::snprintf(line, sizeof line, "rms_dbfs=%s peak_dbfs=%s zero=%s seconds=%.3f", db(s.RmsDbfs).c_str(),
                db(s.PeakDbfs).c_str(), s.Zero ? "yes" : "no", s.Seconds);
  std::string out = line;
  if (r.Centroid) {
    std::snprintf(line, sizeof line, " centroid_hz=%.1f", s.CentroidHz);
    out += line;
  }
  if (r.AboveHz >= 0) {
    std::snprintf(line, sizeof line, " energy_above=%.5f", s.EnergyAbove);
    out += line;
  }
  return out;
}

}  // namespace tv
