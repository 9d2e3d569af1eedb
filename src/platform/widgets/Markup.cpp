#include "platform/widgets/Markup.h"

#include "platform/core/Format.h"

namespace tv {

std::u32string DecodeUtf8Lenient(std::string_view s) {
  std::u32string out;
  if (Format::DecodeUtf8(s, out)) return out;
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    std::u32string one;
    if (len > 0 && i + len <= s.size() && Format::DecodeUtf8(s.substr(i, len), one) && one.size() == 1) {
      out += one;
      i += len;
    } else {
      out += U'\uFFFD';
      ++i;
    }
  }
  return out;
}

namespace {

int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// Reads [RRGGBB] or [RRGGBBAA] starting at the '['; returns the tag length or 0.
size_t ReadColourTag(const std::u32string& t, size_t i, Color& out) {
  for (size_t digits : {6u, 8u}) {
    if (i + digits + 1 >= t.size() || t[i + digits + 1] != U']') continue;
    int v[8] = {};
    bool ok = true;
    for (size_t k = 0; k < digits && ok; ++k) ok = (v[k] = HexDigit(t[i + 1 + k])) >= 0;
    if (!ok) continue;
    auto byte = [&](int k) { return static_cast<uint8_t>(v[k] * 16 + v[k + 1]); };
    out = Color::FromBytes(byte(0), byte(2), byte(4), digits == 8 ? byte(6) : 255);
    return digits + 2;
  }
  return 0;
}

bool Matches(const std::u32string& t, size_t i, std::u32string_view tag) { return t.compare(i, tag.size(), tag) == 0; }

// One pass over the decoded text: runs of equally styled text, symbols and line breaks.
class MarkupParser {
 public:
  MarkupParser(const std::u32string& text, const std::function<bool(std::string_view)>& isSymbol)
      : t_(text), isSymbol_(isSymbol) {}

  std::vector<MarkupRun> Parse() {
    size_t i = 0;
    while (i < t_.size()) {
      char32_t c = t_[i];
      if (c == U'\n') {
        MarkupRun r;
        r.Type = MarkupRun::Kind::LineBreak;
        Style(r);
        runs_.push_back(std::move(r));
        ++i;
      } else if (c == U'\r') {  // CR LF and lone CR count as one break via the LF / skipped
        ++i;
      } else if (size_t n = c == U'[' ? Tag(i) : c == U':' ? Symbol(i) : 0) {
        i += n;
      } else {
        Text(c);
        ++i;
      }
    }
    return std::move(runs_);
  }

 private:
  void Style(MarkupRun& r) const {
    r.HasColour = !colours_.empty();
    r.Colour = colours_.empty() ? Color::White() : colours_.back();
    r.IgnoreTint = ignoreTint_;
  }
  void Text(char32_t c) {
    if (!runs_.empty() && runs_.back().Type == MarkupRun::Kind::Text) {
      MarkupRun probe;
      Style(probe);
      auto& last = runs_.back();
      if (last.HasColour == probe.HasColour && last.Colour == probe.Colour && last.IgnoreTint == probe.IgnoreTint) {
        last.Text += c;
        return;
      }
    }
    MarkupRun r;
    Style(r);
    r.Text += c;
    runs_.push_back(std::move(r));
  }
  // A colour, colour end or tint tag at i: what it changes, and its length (0: not a tag).
  size_t Tag(size_t i) {
    Color col;
    if (size_t n = ReadColourTag(t_, i, col)) {
      colours_.push_back(col);
      return n;
    }
    if (Matches(t_, i, U"[-]")) {
      if (!colours_.empty()) colours_.pop_back();
      return 3;
    }
    if (Matches(t_, i, U"[c]")) {
      ignoreTint_ = true;
      return 3;
    }
    if (Matches(t_, i, U"[/c]")) {
      ignoreTint_ = false;
      return 4;
    }
    return 0;
  }
  // A known ":name:" at i becomes a symbol run; returns its length (0: not a symbol).
  size_t Symbol(size_t i) {
    if (!isSymbol_) return 0;
    size_t close = t_.find(U':', i + 1);
    // "::" names the empty symbol, which a font may define (a thin space) or not (literal).
    if (close == std::u32string::npos) return 0;
    std::string name = Format::EncodeUtf8(std::u32string_view(t_).substr(i + 1, close - i - 1));
    if (!isSymbol_(name)) return 0;
    MarkupRun r;
    r.Type = MarkupRun::Kind::Symbol;
    r.Symbol = std::move(name);
    Style(r);
    runs_.push_back(std::move(r));
    return close + 1 - i;
  }

  const std::u32string& t_;
  const std::function<bool(std::string_view)>& isSymbol_;
  std::vector<MarkupRun> runs_;
  std::vector<Color> colours_;
  bool ignoreTint_ = false;
};

}  // namespace

std::vector<MarkupRun> ParseMarkup(std::string_view utf8, const std::function<bool(std::string_view)>& isSymbol) {
  const std::u32string t = DecodeUtf8Lenient(utf8);
  return MarkupParser(t, isSymbol).Parse();
}

std::u32string StripMarkup(std::string_view utf8, const std::function<bool(std::string_view)>& isSymbol) {
  std::u32string out;
  for (auto& r : ParseMarkup(utf8, isSymbol)) {
    if (r.Type == MarkupRun::Kind::Text) out += r.Text;
    if (r.Type == MarkupRun::Kind::LineBreak) out += U'\n';
  }
  return out;
}

}  // namespace tv
