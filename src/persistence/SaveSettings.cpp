#include "persistence/SaveSettings.h"

#include <stdexcept>

#include "persistence/SaveCodec.h"

namespace tv {

SaveSettings SaveSettings::FromKeyText(std::string_view utf8) {
  std::u16string key;
  try {
    key = SaveCodec::Utf8ToUtf16(utf8);
  } catch (const std::exception&) { throw std::invalid_argument("is not valid UTF-8"); }
  // Printable Latin-1 keeps every scrambled unit of the ASCII Base64 text inside one byte.
  bool printable = true;
  for (char16_t c : key) printable &= (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
  if (key.size() != 14 || !printable) throw std::invalid_argument("must be 14 printable Latin-1 characters");
  SaveSettings s;
  s.EncryptionKey = std::move(key);
  return s;
}

}  // namespace tv
