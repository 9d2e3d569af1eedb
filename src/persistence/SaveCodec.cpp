/*
 * Converts between bytes and the text forms used for saves: Base64, an XOR scramble, URL escaping,
 * and UTF-8 to and from UTF-16. The conversions come in opposite pairs, except the scramble, which
 * undoes itself when run again with the same arguments. They share only constant tables, so calls
 * do not affect one another. Malformed input throws SaveDataError, while an unusable scramble key
 * or limit throws std::invalid_argument.
 */
#include "persistence/SaveCodec.h"

#include "platform/core/Format.h"

namespace tv::SaveCodec {

namespace {
// A character's position is its 6-bit value; Base64Value must stay the exact inverse.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, including '=', which the decoder handles itself.
int Base64Value(char16_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Bytes that leave URL escaping as "%xx": controls, non-ASCII and the 25 reserved characters.
struct EscapeTable {
  // Filled at compile time and indexed by unsigned byte value. Space is not marked, as UrlEscape
  // turns it into '+' before looking here.
  bool Escaped[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 256; ++c) Escaped[c] = c < 32 || c > 126;
    for (char c : std::string_view("@&;:<>=?\"'/\\!#%+$,{}|^[]`")) Escaped[static_cast<unsigned char>(c)] = true;
  }
};
constexpr EscapeTable kEscape;

// Accepts both cases, although UrlEscape writes lower case only.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit values from the top. 01 02 03 gives 0, 16, 8,
    // 3, which is "AQID".
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  // One leftover byte needs two characters and two padding signs: 01 becomes "AQ==". The unused
  // low bits are zero, as the decoder demands.
  if (rest == 1) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::vector<uint8_t> Base64Decode(std::u16string_view text) {
  // Whole groups of four are required, so missing padding is an error; empty text gives no bytes.
  if (text.size() % 4 != 0)
    throw SaveDataError("invalid Base64: length " + std::to_string(text.size()) + " is not a multiple of 4");
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t q = 0; q < text.size(); q += 4) {
    bool last = q + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char16_t c = text[q + k];
      // Padding is accepted only as the third or fourth character of the last group. Elsewhere '='
      // falls through and is refused as an unknown character.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      v[k] = pad ? -1 : Base64Value(c);  // nothing may follow a padding sign
      if (v[k] < 0)
        throw SaveDataError("invalid Base64: unexpected character (code " + std::to_string(unsigned(c)) +
                            ") at position " + std::to_string(q + k));
    }
    uint32_t bits = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    // Bits that belong to no output byte must be zero, so different texts cannot decode to the
    // same bytes. "AQ==" passes, while "AR==" leaves 0x1000 in the low 16 bits and is refused.
    if ((pad == 1 && (bits & 0xFF)) || (pad == 2 && (bits & 0xFFFF)))
      throw SaveDataError("invalid Base64: non-zero bits in the padding at position " + std::to_string(q));
    out.push_back(uint8_t(bits >> 16));
    if (pad < 2) out.push_back(uint8_t(bits >> 8));
    if (pad < 1) out.push_back(uint8_t(bits));
  }
  return out;
}

// XOR with the same key restores the text. The length does not change, so a second run with the
// same limit visits the same positions.
void Scramble(std::u16string& text, std::u16string_view key, int iterationLimit) {
  if (key.empty()) throw std::invalid_argument("the scramble key is empty");
  if (iterationLimit <= 0) throw std::invalid_argument("the scramble iteration limit must be positive");
  size_t length = text.size();
  size_t limit = static_cast<size_t>(iterationLimit);
  // The limit sets the spacing, not an exact number of changes. Length 10 with limit 4 gives step
  // 2 and changes positions 0, 2, 4, 6 and 8; with limit 20 the step is 1 and every character
  // changes.
  size_t step = length < limit ? 1 : length / limit;
  size_t count = length / step;
  for (size_t i = 0; i < count; ++i) {
    size_t p = i * step;
    // The key is indexed by text position, not by i, so with a step above 1 some key characters
    // may go unused.
    text[p] = static_cast<char16_t>(text[p] ^ key[p % key.size()]);
  }
}

std::string UrlEscape(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  for (char ch : utf8) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Tested before the table, which would let a space through unchanged. A literal '+' is marked
    // there and becomes "%2b", so the two stay distinct.
    if (c == ' ') {
      out += '+';
    } else if (kEscape.Escaped[c]) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string UrlUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // A digit past the end counts as invalid, so text ending in "%" or "%4" is refused without
      // reading beyond it.
      int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) throw SaveDataError("malformed URL escape at position " + std::to_string(i));
      out += static_cast<char>(hi * 16 + lo);
      // Skips the two digits; the loop itself steps over the '%'.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Decodes one character at a time, so that an error can name the byte where the bad sequence
// starts.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {  // the common case: escaped save texts are mostly ASCII
      out.push_back(c);
      ++i;
      continue;
    }
    // Takes the lead byte with up to three continuation bytes, then requires exactly one character
    // from them. A stray extra continuation byte therefore fails together with the character
    // before it.
    size_t end = i + 1;
    while (end < n && end - i < 4 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::u32string cp;
    if (!Format::DecodeUtf8(utf8.substr(i, end - i), cp) || cp.size() != 1)
      throw SaveDataError("the unescaped text is not valid UTF-8 (at byte " + std::to_string(i) + ")");
    char32_t v = cp[0];
    if (v < 0x10000) {
      out.push_back(static_cast<char16_t>(v));
    } else {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
      // lower ten bits 0x200 give DE00.
      v -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
    i = end;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A high surrogate counts only with a low one right after it. D83D DE00 joins to 0x10000 +
    // 0xF400 + 0x200 = 0x1F600, and the extra step skips the second half. A half without its
    // partner is refused, as UTF-8 cannot represent it.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      throw SaveDataError("the text holds a lone surrogate at position " + std::to_string(i));
    }
    Format::AppendUtf8(out, c);
  }
  return out;
}

}  // namespace tv::SaveCodec
