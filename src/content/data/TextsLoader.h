#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "content/data/ContentLoaders.h"

namespace tv {

// The player's captions that the game's design leaves to us (content/texts/*.json, each a flat
// object of key -> text), so no screen recipe carries its wording as a literal.
class GameTexts {
 public:
  std::map<std::string, std::string, std::less<>> Values;

  // The text of `key`. A missing key shows the key itself and is logged once: a caption
  // forgotten in the files stays visible instead of blank.
  const std::string& Get(std::string_view key) const;

 private:
  mutable std::set<std::string, std::less<>> missing_;
};

// Every *.json in the folder, in name order; a key given by two files is an error.
LoadResult<GameTexts> LoadTexts(const std::filesystem::path& folder);
// One file's text added to `into`.
LoadResult<GameTexts> ParseTexts(std::string_view text, const std::string& fileName, GameTexts into);

}  // namespace tv
