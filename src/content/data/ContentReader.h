#pragma once
// Internal to the content loaders: reads JSON fields with their full path, so every error can
// say which field of which file is wrong.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/data/LoadResult.h"
#include "platform/core/Color.h"
#include "platform/core/Vector3.h"

namespace tv {

struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Allowed interval of a number; each end is open, closed or absent.
struct Range {
  enum class End { None, Open, Closed };
  double Min = 0, Max = 0;
  End MinEnd = End::None, MaxEnd = End::None;

  static Range Any() { return {}; }
  static Range Positive() { return {0, 0, End::Open, End::None}; }
  static Range NonNegative() { return {0, 0, End::Closed, End::None}; }
  static Range AtLeast(double min) { return {min, 0, End::Closed, End::None}; }
  static Range Closed(double min, double max) { return {min, max, End::Closed, End::Closed}; }
  static Range Open(double min, double max) { return {min, max, End::Open, End::Open}; }
  static Range LeftOpen(double min, double max) { return {min, max, End::Open, End::Closed}; }
  static Range RightOpen(double min, double max) { return {min, max, End::Closed, End::Open}; }

  bool Contains(double v) const;
  std::string Describe() const;  // "must be > 0", "must be between 0 and 1"
};

// One JSON object being read. Fields are taken by name; Finish() rejects any field that was
// not taken, so a misspelt key is an error rather than a silent default.
class ContentReader {
 public:
  ContentReader(const nlohmann::json& object, std::string path);

  const std::string& Path() const { return path_; }
  std::string FieldPath(std::string_view key) const;
  bool Has(std::string_view key) const;

  float Float(std::string_view key, Range range = Range::Any());
  int Int(std::string_view key, Range range = Range::Any());
  bool Bool(std::string_view key);
  // allowEmpty false: an empty text is an error.
  std::string Text(std::string_view key, bool allowEmpty);
  Vector3 Vector(std::string_view key);
  Color Rgba(std::string_view key);
  const nlohmann::json& List(std::string_view key);
  // A field of any kind, for values that have more than one form.
  const nlohmann::json& Any(std::string_view key) { return Take(key); }
  ContentReader Object(std::string_view key);
  void Finish() const;

  [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;

  // Helpers for values that are not object fields (list entries).
  static float NumberAt(const nlohmann::json& value, const std::string& path, Range range);
  static std::string TextAt(const nlohmann::json& value, const std::string& path, bool allowEmpty);
  static ContentReader ObjectAt(const nlohmann::json& value, const std::string& path);

 private:
  const nlohmann::json& Take(std::string_view key);

  const nlohmann::json& object_;
  std::string path_;
  std::set<std::string, std::less<>> taken_;
};

// Parses one content file's text. Not valid JSON, or a key given twice in one object (which
// would otherwise let the last one win unseen), throws a ContentError naming the place.
nlohmann::json ParseContent(std::string_view text);

// Everything after the file name of an error, with invalid UTF-8 escaped: what went wrong
// inside `read`, or the parse fault. Used by ReadContent.
std::string ContentProblem(const std::exception& e);

// Parses `text` and runs `read` on it; any problem becomes the result's error, "fileName: ...",
// and the value stays empty. Every loader goes through here.
template <class T, class Fn>
LoadResult<T> ReadContent(std::string_view text, const std::string& fileName, Fn&& read) {
  LoadResult<T> result;
  try {
    result.Value = read(ParseContent(text));
  } catch (const std::exception& e) {
    result.Value = T{};
    result.Error = fileName + ": " + ContentProblem(e);
  }
  return result;
}

// Reads a whole file as text; false with `error` set ("file: cannot be opened") if it cannot.
bool ReadContentText(const std::filesystem::path& file, std::string& text, std::string& error);

// Reads the file and hands its text and name to `parse` (one of the Parse... functions).
template <class T, class ParseFn>
LoadResult<T> LoadContentFile(const std::filesystem::path& file, ParseFn&& parse) {
  std::string text;
  LoadResult<T> failed;
  if (!ReadContentText(file, text, failed.Error)) return failed;
  return parse(std::string_view(text), file.generic_string());
}

}  // namespace tv
