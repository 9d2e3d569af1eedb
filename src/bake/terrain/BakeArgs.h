#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tv {

// The options every bake mode shares (--content DIR, --seed N, --jobs N) and its own --NAME
// VALUE pairs; anything left unread is an error.
class BakeArgs {
 public:
  explicit BakeArgs(const std::vector<std::string>& args);
  std::string Value(const std::string& name);
  std::filesystem::path ContentDir();
  std::optional<uint32_t> Seed();
  int Jobs(int fallback);
  // False with the reason when an option is unknown, lacks its value or is malformed.
  bool Finish(std::string& error) const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::vector<bool> used_;
  std::string error_;
};

}  // namespace tv
