#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"

namespace tv {

// One piece of a label's text after its inline mark-up is read.
struct MarkupRun {
  enum class Kind { Text, Symbol, LineBreak };
  Kind Type = Kind::Text;
  std::u32string Text;  // the characters of a Text run
  std::string Symbol;   // the name of a Symbol run (UTF-8, without the colons)
  Color Colour;         // the innermost open colour, white when none is open
  bool HasColour = false;
  bool IgnoreTint = false;  // inside [c] ... [/c]
  bool operator==(const MarkupRun&) const = default;
};

// Reads the label mark-up: [RRGGBB] and [RRGGBBAA] (hex in either case) open a colour, [-]
// closes the innermost one, [c] ... [/c] draws without the label's tint, ":name:" is an inline
// symbol when isSymbol(name) holds, and a newline breaks the line. Anything else, including
// colons that wrap no known symbol and brackets that hold no tag, is text. A closer with
// nothing open is dropped: the game's own texts end with a spare "[-]" or "[/c]" in places,
// and those must not show. Malformed UTF-8 bytes become U+FFFD.
std::vector<MarkupRun> ParseMarkup(std::string_view utf8, const std::function<bool(std::string_view)>& isSymbol);

// The text without any mark-up (symbols dropped), for measuring and logs.
std::u32string StripMarkup(std::string_view utf8, const std::function<bool(std::string_view)>& isSymbol);

// Lenient UTF-8 decoding: every malformed byte becomes U+FFFD.
std::u32string DecodeUtf8Lenient(std::string_view utf8);

}  // namespace tv
