#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace tv::test
