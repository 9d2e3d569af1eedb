#pragma once
#include <string>
#include <string_view>

namespace tv {

// What the save store takes from content/settings.json (the settings loader reads the file).
struct SaveSettings {
  // The scramble key: 14 printable Latin-1 characters. Never log it.
  std::u16string EncryptionKey;

  // The settings from the key's UTF-8 text. Throws std::invalid_argument saying what is wrong
  // with it ("must be 14 printable Latin-1 characters"), never its value.
  static SaveSettings FromKeyText(std::string_view utf8);
};

}  // namespace tv
