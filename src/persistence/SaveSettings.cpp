#include "persistence/SaveSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "persistence/SaveCodec.h"

namespace tv {

SaveSettings SaveSettings::Load(const std::filesystem::path& file) {
  const std::string where = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(where + ": cannot be read");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) { throw std::runtime_error(where + ": not valid JSON: " + e.what()); }
  if (!doc.is_object()) throw std::runtime_error(where + ": the top level must be an object");
  auto it = doc.find("EncryptionKey");
  if (it == doc.end()) throw std::runtime_error(where + ": field \"EncryptionKey\" is missing");
  if (!it->is_string()) throw std::runtime_error(where + ": field \"EncryptionKey\" must be a text");
  std::u16string key;
  try {
    key = SaveCodec::Utf8ToUtf16(it->get<std::string>());
  } catch (const std::exception&) { throw std::runtime_error(where + ": field \"EncryptionKey\" is not valid UTF-8"); }
  // Printable Latin-1 keeps every scrambled unit of the ASCII Base64 text inside one byte.
  bool printable = true;
  for (char16_t c : key) printable &= (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
  if (key.size() != 14 || !printable)
    throw std::runtime_error(where + ": field \"EncryptionKey\" must be 14 printable Latin-1 characters");
  SaveSettings s;
  s.EncryptionKey = std::move(key);
  return s;
}

}  // namespace tv
