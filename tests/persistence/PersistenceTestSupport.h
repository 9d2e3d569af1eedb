#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "persistence/SaveSettings.h"

namespace tv::test {

inline std::filesystem::path SourceDir() {
  if (const char* d = std::getenv("TV_SOURCE_DIR")) return d;
  return TV_TEST_SOURCE_DIR;
}

inline std::u16string GameKey() { return SaveSettings::Load(SourceDir() / "content" / "settings.json").EncryptionKey; }

}  // namespace tv::test
