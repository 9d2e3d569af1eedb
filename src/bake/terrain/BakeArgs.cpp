/*
 * Splits the arguments into name and value pairs once, then lets a bake mode ask for them by name.
 * Each lookup marks its pair as used, so a mode must read all its options before it calls Finish.
 * Malformed input is stored as a message, not thrown, and surfaces there too.
 */
#include "bake/terrain/BakeArgs.h"

#include <cstdlib>

namespace tv {

BakeArgs::BakeArgs(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); i += 2) {
    if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size()) {
      error_ = args[i] + (args[i].rfind("--", 0) == 0 ? " needs a value" : " is not an option");
      break;  // the modes still ask for the pairs read before it
    }
    pairs_.emplace_back(args[i], args[i + 1]);
  }
  used_.assign(pairs_.size(), false);
}

std::string BakeArgs::Value(const std::string& name) {
  // With a repeated option the first pair wins and the second stays unused, so Finish rejects
  // `--seed 1 --seed 2`.
  for (size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].first == name) {
      used_[i] = true;
      return pairs_[i].second;
    }
  return "";
}

std::filesystem::path BakeArgs::ContentDir() {
  const std::string dir = Value("--content");
  return dir.empty() ? std::filesystem::path("content") : std::filesystem::path(dir);
}

std::optional<uint32_t> BakeArgs::Seed() {
  const std::string s = Value("--seed");
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 10);
  // Trailing characters, as in `12x`, leave *end non-zero.
  if (!end || *end || v > 0xFFFFFFFFul) {
    error_ = "--seed wants a whole number";
    return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

int BakeArgs::Jobs(int fallback) {
  const std::string s = Value("--jobs");
  if (s.empty()) return fallback;
  const int v = std::atoi(s.c_str());
  if (v < 1 || v > 256) error_ = "--jobs wants a number from 1 to 256";
  // Above 256 the number is returned as it is, but the stored error makes Finish fail.
  return v < 1 ? fallback : v;
}

bool BakeArgs::Finish(std::string& error) const {
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  for (size_t i = 0; i < pairs_.size(); ++i)
    if (!used_[i]) {
      error = pairs_[i].first + " is not an option of this mode";
      return false;
    }
  return true;
}

}  // namespace tv
