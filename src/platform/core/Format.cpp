/*
 * Converts numbers and text to strings without depending on the caller's data being well formed.
 * The number functions settle special cases such as NaN and negative zero before or after the
 * actual conversion. The UTF-8 functions share one decoder, DecodeOne, which judges a single
 * sequence: DecodeUtf8 stops at the first bad one, while EscapeInvalidUtf8 spells it out and goes
 * on. ToLower decodes, maps each code point and encodes again.
 */
#include "platform/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tv::Format {

std::string Thousands(int64_t value) {
  bool neg = value < 0;
  // Negating the lowest int64_t would overflow, so one is added before the negation and again
  // afterwards in unsigned arithmetic.
  uint64_t u = neg ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
  std::string digits = std::to_string(u);
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out.push_back(digits[i]);
    int rest = n - 1 - i;
    // A comma follows a digit when the number of digits still to come is a positive multiple of
    // three: in 1234567 that is after the 1 (six left) and after the 4 (three left).
    if (rest > 0 && rest % 3 == 0) out.push_back(',');
  }
  return neg ? "-" + out : out;
}

std::string Float(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[128];
  double mag = std::fabs(static_cast<double>(value));
  // Plain notation covers zero and magnitudes from 1e-5 up to but not including 1e15; others get
  // an exponent, so 1e20 prints as "1e+20".
  auto fmt = (mag == 0.0 || (mag >= 1e-5 && mag < 1e15)) ? std::chars_format::fixed : std::chars_format::scientific;
  auto r = std::to_chars(buf, buf + sizeof buf, value, fmt);
  std::string s(buf, r.ptr);
  return s == "-0" ? "0" : s;
}

std::string Double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[400];
  double mag = std::fabs(value);
  auto fmt = (mag == 0.0 || (mag >= 1e-5 && mag < 1e15)) ? std::chars_format::fixed : std::chars_format::scientific;
  auto r = std::to_chars(buf, buf + sizeof buf, value, fmt);
  std::string s(buf, r.ptr);
  return s == "-0" ? "0" : s;
}

// The minus sign is written separately because %02d counts it in the width and would turn -3 into
// "-3".
std::string Pad2(int value) {
  char buf[16];
  if (value < 0)
    std::snprintf(buf, sizeof buf, "-%02d", -value);
  else
    std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

std::string OneDecimal(double value) {
  if (!std::isfinite(value)) return Double(value);
  double r = std::nearbyint(value * 10.0) / 10.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", r);
  std::string s = buf;
  // Small negatives round to negative zero: -0.04 becomes -0.4, then -0, and would print as
  // "-0.0".
  return s == "-0.0" ? "0.0" : s;
}

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
// The code point is not checked here, so it must be a valid one.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

namespace {
// The code point of the sequence at s[i] and its length in bytes; 0 bytes when it is malformed.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    len = 2;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    len = 3;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    len = 4;
  } else
    return 0;
  // The sequence is cut off by the end of the text.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Longer forms than needed are refused, so a code point has just one accepted spelling; C0 80,
  // for example, would decode to 0 in two bytes.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}
}  // namespace

bool DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    const size_t len = DecodeOne(s, i, cp);
    // On failure out keeps the code points decoded before the bad sequence.
    if (len == 0) return false;
    out.push_back(cp);
    i += len;
  }
  return true;
}

std::string EscapeInvalidUtf8(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    const size_t len = DecodeOne(s, i, cp);
    if (len > 0) {
      out.append(s.substr(i, len));
      i += len;
      continue;
    }
    // Only one byte is consumed, so decoding can pick up again at the very next one. E2 82 41
    // comes out as \xE2\x82A: the 41 is not a continuation byte and survives as a letter.
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

namespace {
// Maps one code point to one code point, so the number of characters stays the same. 0xD7 is the
// multiplication sign and 0x3A2 is unassigned, hence the exceptions.
char32_t LowerCp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  // From here capitals and small letters alternate, and which of the two is even changes between
  // the ranges: 0x100 pairs with 0x101, but 0x141 with 0x142 starts on an odd value.
  if (c >= 0x100 && c <= 0x137 && (c % 2 == 0)) return c + 1;
  if (c >= 0x139 && c <= 0x148 && (c % 2 == 1)) return c + 1;
  if (c >= 0x14A && c <= 0x177 && (c % 2 == 0)) return c + 1;
  if (c == 0x178) return 0xFF;
  if (c == 0x179 || c == 0x17B || c == 0x17D) return c + 1;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}
}  // namespace

std::string ToLower(std::string_view utf8) {
  std::u32string cps;
  if (!DecodeUtf8(utf8, cps)) {
    // Malformed text: lower ASCII only, keep every other byte.
    std::string out(utf8);
    for (char& ch : out)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return out;
  }
  for (char32_t& c : cps) c = LowerCp(c);
  return EncodeUtf8(cps);
}

}  // namespace tv::Format
