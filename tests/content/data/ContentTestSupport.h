#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tv::test {

// The repository's content folder (the test harness exports the source directory).
inline std::filesystem::path ContentDir() {
  if (const char* d = std::getenv("TV_SOURCE_DIR")) return std::filesystem::path(d) / "content";
  return "content";
}

inline std::string ReadContentFile(const std::string& name) {
  std::ifstream in(ContentDir() / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One change to a content file and what loading it must say.
struct Edit {
  const char* Pointer;
  std::optional<nlohmann::json> Value;
  // Expected error after the file name; empty means the edited file must still load.
  const char* Expected;
};

inline nlohmann::json Apply(nlohmann::json doc, const Edit& e) {
  nlohmann::json::json_pointer ptr(e.Pointer);
  if (e.Value) {
    doc[ptr] = *e.Value;
  } else {
    nlohmann::json& parent = doc[ptr.parent_pointer()];
    if (parent.is_array())
      parent.erase(static_cast<size_t>(std::stoul(ptr.back())));
    else
      parent.erase(ptr.back());
  }
  return doc;
}

template <class ParseFn>
inline void ExpectEdits(const std::string& file, const std::vector<Edit>& edits, ParseFn parse) {
  nlohmann::json base = nlohmann::json::parse(ReadContentFile(file));
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.Pointer);
    auto result = parse(Apply(base, e).dump(), "content/" + file);
    if (std::string(e.Expected).empty()) {
      EXPECT_TRUE(result.Ok()) << result.Error;
      continue;
    }
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error.rfind("content/" + file + ": " + e.Expected, 0), 0u) << "got: " << result.Error;
  }
}

}  // namespace tv::test
