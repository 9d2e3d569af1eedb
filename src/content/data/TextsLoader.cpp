/*
 * Gathers captions from a folder of JSON files into one table and looks them up by key. LoadTexts
 * threads a single GameTexts through ParseTexts file by file, each adding its keys, and stops at
 * the first error.
 */
#include "content/data/TextsLoader.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "content/data/ContentReader.h"
#include "platform/core/Log.h"

namespace tv {

const std::string& GameTexts::Get(std::string_view key) const {
  if (auto it = Values.find(key); it != Values.end()) return it->second;
  // The set owns the missing key, so the returned reference outlives the caller's view; later
  // insertions do not move set elements.
  auto [it, added] = missing_.emplace(key);
  if (added) Log::Error("content/texts: no text \"" + *it + "\"");
  return *it;
}

LoadResult<GameTexts> ParseTexts(std::string_view text, const std::string& fileName, GameTexts into) {
  return ReadContent<GameTexts>(text, fileName, [&](const nlohmann::json& doc) {
    if (!doc.is_object()) throw ContentError("the file must be an object of texts");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      std::string value = ContentReader::TextAt(it.value(), it.key(), false);
      if (!into.Values.emplace(it.key(), std::move(value)).second)
        throw ContentError(it.key() + " is given by another file of the folder too");
    }
    return std::move(into);
  });
}

LoadResult<GameTexts> LoadTexts(const std::filesystem::path& folder) {
  LoadResult<GameTexts> result;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // A folder that fails to open gives an end iterator, so the loop above is skipped and the error
  // is handled here.
  if (ec) {
    result.Error = folder.generic_string() + ": cannot be read (" + ec.message() + ")";
    return result;
  }
  // Directory order is unspecified; sorting fixes which file gets blamed for a duplicate key.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      result.Error = file.generic_string() + ": cannot be opened";
      return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    result = ParseTexts(text.str(), file.generic_string(), std::move(result.Value));
    if (!result.Ok()) return result;
  }
  return result;
}

}  // namespace tv
