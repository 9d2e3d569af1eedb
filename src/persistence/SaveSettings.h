#pragma once
#include <filesystem>
#include <string>

namespace tv {

// What the save store takes from content/settings.json.
struct SaveSettings {
  // The scramble key: 14 printable Latin-1 characters. Never log it.
  std::u16string EncryptionKey;

  // Throws std::runtime_error naming the file and the field (never the key's value).
  static SaveSettings Load(const std::filesystem::path& file);
};

}  // namespace tv
