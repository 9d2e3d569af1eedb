#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A stored text that cannot be turned back into a record; the message says why.
class SaveDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text stages of a save slot: Base64, the positional scramble and URL escaping.
namespace SaveCodec {

// RFC 4648, standard alphabet, with padding.
std::string Base64Encode(std::span<const uint8_t> bytes);
// Strict: only the standard alphabet, whole quads, padding at the end only, no stray bits.
// Throws SaveDataError.
std::vector<uint8_t> Base64Decode(std::u16string_view text);

// XORs the code units at positions 0, s, 2s, ... with the key (s = 1 below iterationLimit units,
// else length / iterationLimit). Its own inverse. This hides the saves from casual editing
// only: the key ships with the game, so it is obfuscation, not protection.
void Scramble(std::u16string& text, std::u16string_view key, int iterationLimit = 500);

// UTF-8 bytes; space -> "+", bytes outside 32..126 and the reserved characters -> "%xx" (lower-case hex).
std::string UrlEscape(std::string_view utf8);
// "+" -> space, "%xx" -> byte. Throws SaveDataError on a malformed escape.
std::string UrlUnescape(std::string_view text);

// Throws SaveDataError on malformed input (invalid UTF-8, lone surrogates).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace SaveCodec
}  // namespace tv
