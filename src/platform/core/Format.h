#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::Format {

// "1,234,567" with commas whatever the locale; "-1,234" for negatives.
std::string Thousands(int64_t value);
// Shortest text that reads back to the same float: 50 -> "50", 12.5 -> "12.5", 0.1 -> "0.1".
std::string Float(float value);
std::string Double(double value);
// "True" / "False".
inline std::string Bool(bool v) { return v ? "True" : "False"; }
// At least two digits: 7 -> "07", 12 -> "12", -3 -> "-03".
std::string Pad2(int value);
// One digit after the point, rounded half to even: 2.25 -> "2.2".
std::string OneDecimal(double value);
// Lower-cases letters (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic, full-width Latin) and
// leaves everything else, mark-up and CJK included, as it is.
std::string ToLower(std::string_view utf8);

// UTF-8 helpers. Decode returns false on malformed input (overlong forms, surrogates,
// truncated sequences, values above U+10FFFF).
bool DecodeUtf8(std::string_view utf8, std::u32string& out);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t cp);
// The text with every byte that is not part of a well-formed sequence written as \xNN, so
// text from a damaged file prints as what it is.
std::string EscapeInvalidUtf8(std::string_view text);

}  // namespace tv::Format
