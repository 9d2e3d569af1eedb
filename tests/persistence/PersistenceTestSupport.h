/*
 * Gives the persistence tests the source folder and the save key from settings.json.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "content/data/ContentLoaders.h"

namespace tv::test {

inline std::filesystem::path SourceDir() {
  // A variable set to nothing still wins over the compiled-in path, since only null falls through.
  if (const char* d = std::getenv("TV_SOURCE_DIR")) return d;
  return TV_TEST_SOURCE_DIR;
}

inline std::u16string GameKey() {
  auto settings = LoadSettings(SourceDir() / "content" / "settings.json");
  if (!settings.Ok()) throw std::runtime_error(settings.Error);
  return settings.Value.Save.EncryptionKey;
}

}  // namespace tv::test
