// Fuzz target for the content files: the first byte picks the loader (roster, airports, levels,
// settings); the rest is the file's text. A broken file gives an error, never a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "content/data/ContentLoaders.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    tv::Log::SetEcho(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: (void)tv::ParseRoster(text, "roster.json"); break;
    case 1: (void)tv::ParseAirports(text, "airports.json"); break;
    case 2: {
      static const auto airports = [] {
        std::string file = std::string(TV_FUZZ_CONTENT_DIR) + "/airports.json";
        return tv::LoadAirports(file).Value.Airports;
      }();
      (void)tv::ParseLevelCatalogue(text, "levels.json", airports);
      break;
    }
    case 3: (void)tv::ParseSettings(text, "settings.json"); break;
  }
  return 0;
}
