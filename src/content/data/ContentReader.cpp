/*
 * Turns the text of a JSON content file into checked values, with errors that name the faulty
 * field by its path. ParseContent builds the document and refuses repeated keys. A ContentReader
 * then wraps one object of it, and its typed getters go through Take, which records the key as
 * used. Finish compares that record with the object, so it has to come after the last read.
 * Failures travel as exceptions until a caller such as ReadContent turns them into a LoadResult.
 */
#include "content/data/ContentReader.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/core/Format.h"

namespace tv {

namespace {
// std::to_string writes six decimals, so 0.5 arrives as "0.500000" and is cut to "0.5". For 20 the
// stripping stops at the point, which is then dropped too, giving "20".
std::string Num(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Follows the parser through the nesting to name where a key is repeated, with the paths the
// readers use ("planes[3].PlaneSettings.MaxSpeed").
class DuplicateKeyCheck {
 public:
  bool operator()(int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start: open_.push_back({.IsArray = event == E::array_start}); break;
      case E::key: Key(parsed.get<std::string>()); break;
      case E::object_end:
      case E::array_end:
        // The closed object or list leaves the stack first, so that Counted adds it to the list
        // around it and not to itself.
        open_.pop_back();
        Counted();
        break;
      case E::value: Counted(); break;
    }
    // Returning true keeps the value; false would make the parser drop it from the document.
    return true;
  }

 private:
  struct Open {
    bool IsArray = false;
    size_t Done = 0;  // elements of a list read so far: the index of the one being read
    std::set<std::string, std::less<>> Keys = {};
    std::string Key = {};  // the field of an object being read
  };

  void Key(std::string key) {
    Open& top = open_.back();
    if (!top.Keys.insert(key).second) throw ContentError(Join(PathOfOpen(), key) + " is given twice");
    top.Key = std::move(key);
  }
  void Counted() {
    // The stack is empty once the root itself has closed, or when the root is a plain value.
    if (!open_.empty() && open_.back().IsArray) ++open_.back().Done;
  }
  // The path of the innermost open object or list.
  std::string PathOfOpen() const {
    std::string path;
    // Stops one short, since each entry supplies the step that leads to the entry inside it. With
    // a root object at key "planes", a list with Done 3 and an object open, the result is
    // "planes[3]", and Key then appends the repeated name.
    for (size_t i = 0; i + 1 < open_.size(); ++i)
      path = open_[i].IsArray ? path + "[" + std::to_string(open_[i].Done) + "]" : Join(path, open_[i].Key);
    return path;
  }

  std::vector<Open> open_;
};
}  // namespace

nlohmann::json ParseContent(std::string_view text) {
  return nlohmann::json::parse(text.begin(), text.end(), DuplicateKeyCheck());
}

std::string ContentProblem(const std::exception& e) {
  std::string what = e.what();
  if (dynamic_cast<const nlohmann::json::parse_error*>(&e)) {
    // The library's text carries the line and column of the fault.
    const auto pos = what.find("parse error");
    // The library puts a tag with "parse_error" in front of its sentence; the search text has a
    // space, so it skips the tag and finds the sentence.
    what = "not valid JSON: " + (pos == std::string::npos ? what : what.substr(pos));
  }
  return Format::EscapeInvalidUtf8(what);
}

bool ReadContentText(const std::filesystem::path& file, std::string& text, std::string& error) {
  const std::string name = file.generic_string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = name + ": cannot be opened";
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) {
    error = name + ": cannot be read";
    return false;
  }
  // Assigned only here, so a failed read leaves the caller's text as it was.
  text = std::move(buf).str();
  return true;
}

// The comparisons are negated so that a NaN fails at an end that is set. An absent end is not
// tested at all.
bool Range::Contains(double v) const {
  if (MinEnd == End::Open && !(v > Min)) return false;
  if (MinEnd == End::Closed && !(v >= Min)) return false;
  if (MaxEnd == End::Open && !(v < Max)) return false;
  if (MaxEnd == End::Closed && !(v <= Max)) return false;
  return true;
}

// Takes for granted that there is a lower end. Range::Any has none, but it accepts everything, so
// the readers do not ask for its text.
std::string Range::Describe() const {
  if (MaxEnd == End::None) return std::string("must be ") + (MinEnd == End::Open ? "> " : ">= ") + Num(Min);
  if (MinEnd == End::Closed && MaxEnd == End::Closed) return "must be between " + Num(Min) + " and " + Num(Max);
  return std::string("must be ") + (MinEnd == End::Open ? "> " : ">= ") + Num(Min) + " and " +
         (MaxEnd == End::Open ? "< " : "<= ") + Num(Max);
}

// Keeps a reference to the object, not a copy, so the document must outlive the reader. The
// message uses path_ because the path argument has already been moved from.
ContentReader::ContentReader(const nlohmann::json& object, std::string path) : object_(object), path_(std::move(path)) {
  if (!object_.is_object()) throw ContentError((path_.empty() ? "the file" : path_) + " must be an object");
}

std::string ContentReader::FieldPath(std::string_view key) const { return Join(path_, key); }

// Does not mark the key as taken: a caller that finds an optional field must still read it, or
// Finish refuses it.
bool ContentReader::Has(std::string_view key) const { return object_.contains(std::string(key)); }

void ContentReader::Fail(std::string_view key, std::string_view problem) const {
  throw ContentError(FieldPath(key) + " " + std::string(problem));
}

// The result refers into the document and is valid only as long as that is.
const nlohmann::json& ContentReader::Take(std::string_view key) {
  auto it = object_.find(std::string(key));
  if (it == object_.end()) Fail(key, "is missing");
  taken_.emplace(key);
  return *it;
}

float ContentReader::NumberAt(const nlohmann::json& v, const std::string& path, Range range) {
  if (!v.is_number()) throw ContentError(path + " must be a number");
  double d = v.get<double>();
  // Has to come before the cast, because converting a double beyond float's range is undefined:
  // 1e300 is finite here but is refused.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) throw ContentError(path + " is out of range");
  if (!range.Contains(d)) throw ContentError(path + " " + range.Describe());
  return static_cast<float>(d);
}

std::string ContentReader::TextAt(const nlohmann::json& v, const std::string& path, bool allowEmpty) {
  if (!v.is_string()) throw ContentError(path + " must be a text");
  std::string s = v.get<std::string>();
  if (!allowEmpty && s.empty()) throw ContentError(path + " must not be empty");
  return s;
}

ContentReader ContentReader::ObjectAt(const nlohmann::json& v, const std::string& path) {
  if (!v.is_object()) throw ContentError(path + " must be an object");
  return ContentReader(v, path);
}

float ContentReader::Float(std::string_view key, Range range) { return NumberAt(Take(key), FieldPath(key), range); }

int ContentReader::Int(std::string_view key, Range range) {
  const nlohmann::json& v = Take(key);
  // Goes by how the number is written: 5 passes, while 5.0 is stored as a floating-point value and
  // is refused.
  if (!v.is_number_integer()) Fail(key, "must be a whole number");
  // The parser stores non-negative integers as unsigned, so each form is compared in its own
  // 64-bit type. Without this test 4294967296 could narrow to 0 and pass as valid.
  bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                     : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                           v.get<int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) Fail(key, "is out of range");
  int i = v.get<int>();
  if (!range.Contains(i)) Fail(key, range.Describe());
  return i;
}

bool ContentReader::Bool(std::string_view key) {
  const nlohmann::json& v = Take(key);
  if (!v.is_boolean()) Fail(key, "must be true or false");
  return v.get<bool>();
}

std::string ContentReader::Text(std::string_view key, bool allowEmpty) {
  return TextAt(Take(key), FieldPath(key), allowEmpty);
}

Vector3 ContentReader::Vector(std::string_view key) {
  const nlohmann::json& v = Take(key);
  if (!v.is_array() || v.size() != 3) Fail(key, "must be a list of three numbers [x, y, z]");
  std::string p = FieldPath(key);
  return {NumberAt(v[0], p + "[0]", Range::Any()), NumberAt(v[1], p + "[1]", Range::Any()),
          NumberAt(v[2], p + "[2]", Range::Any())};
}

Color ContentReader::Rgba(std::string_view key) {
  const nlohmann::json& v = Take(key);
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    Fail(key, "must be a list of three or four numbers [r, g, b, a]");
  std::string p = FieldPath(key);
  // Alpha starts at 1 and is overwritten only by a fourth number, so [0.2, 0.4, 0.6] is opaque.
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) c[i] = NumberAt(v[i], p + "[" + std::to_string(i) + "]", Range::Closed(0, 1));
  return {c[0], c[1], c[2], c[3]};
}

// Checks only that the field is a list; callers check the entries with the static ...At helpers.
const nlohmann::json& ContentReader::List(std::string_view key) {
  const nlohmann::json& v = Take(key);
  if (!v.is_array()) Fail(key, "must be a list");
  return v;
}

ContentReader ContentReader::Object(std::string_view key) { return ObjectAt(Take(key), FieldPath(key)); }

void ContentReader::Finish() const {
  // Keys iterate in sorted order, so of several unknown fields the alphabetically first is
  // reported.
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (!taken_.count(it.key())) Fail(it.key(), "is not a known field");
}

}  // namespace tv
