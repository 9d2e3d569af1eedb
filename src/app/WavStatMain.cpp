/*
 * Command line for the WAV measurements: reads the options into a request, loads the file and
 * prints one line. Bad usage exits with 2 before the file is touched, and a file that cannot be
 * loaded exits with 1.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/WavStat.h"

using namespace tv;

namespace {
int Usage() {
  std::fputs("wavstat FILE [--from S] [--to S] [--centroid] [--above HZ]\n", stderr);
  return 2;
}

// The whole text must be a number: "1.5s" and "" fail. Refusing negatives keeps them free to mean
// "not given" in the request.
bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && end != text && *end == 0 && out >= 0;
}
}  // namespace

// Measures a WAV file between two times: one line of levels (and spectrum figures on request).
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  WavStatRequest request;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool takesValue = a == "--from" || a == "--to" || a == "--above";
    double value = 0;
    // Parsed ahead of the option chain; the extra step at the loop's end then skips the value.
    if (takesValue && (i + 1 >= argc || !Number(argv[i + 1], value))) {
      std::fprintf(stderr, "%s wants a number of %s, 0 or more\n", a.c_str(), a == "--above" ? "Hz" : "seconds");
      return 2;
    }
    if (a == "--from")
      request.From = value;
    else if (a == "--to")
      request.To = value;
    else if (a == "--above")
      request.AboveHz = value;
    else if (a == "--centroid")
      request.Centroid = true;
    else
      return Usage();
    if (takesValue) ++i;
  }
  std::string error;
  auto clip = AudioClip::LoadWav(argv[1], &error);
  if (!clip) {
    std::fprintf(stderr, "wavstat: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::printf("%s\n", FormatWavStats(MeasureWav(*clip, request), request).c_str());
  return 0;
}
