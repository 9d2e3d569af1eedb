/*
 * Lists the game's levels through ListLevels and checks the text of the lines. A first pass holds
 * every line to one shape: its number, then the same fields in the same order. Later checks pick
 * single levels and compare their values, using the level number as the index into the list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "app/AppOptions.h"
#include "app/ListLevelsRun.h"
#include "platform/core/Log.h"

using namespace tv;

namespace {
// The name=value fields of one listed level, in their order.
std::vector<std::pair<std::string, std::string>> FieldList(const std::string& line) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream words(line);
  std::string word;
  // Words without an equals sign, such as the "level 4:" prefix, are dropped. The split is at the
  // first equals sign, and a value ends at the next space.
  while (words >> word)
    if (auto eq = word.find('='); eq != std::string::npos) out.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  return out;
}
// Lookup by name loses the order of the fields, so the order check uses FieldList instead.
std::map<std::string, std::string> Fields(const std::string& line) {
  auto list = FieldList(line);
  return {list.begin(), list.end()};
}
bool IsBool(const std::string& v) { return v == "True" || v == "False"; }
}  // namespace

TEST(ListLevels, OneLinePerLevelWithItsKindAircraftAndDestinations) {
  Log::SetEcho(false);
  AppOptions o;
  if (const char* src = std::getenv("TV_SOURCE_DIR")) o.ContentDir = std::filesystem::path(src) / "content";
  std::string error;
  const std::vector<std::string> lines = ListLevels(o, error);
  Log::SetEcho(true);
  ASSERT_TRUE(error.empty()) << error;
  // Stops the test on a wrong count, because the cases below index up to level 44.
  ASSERT_EQ(lines.size(), 45u);
  const std::vector<std::string> order = {"kind",    "page",         "timed",   "time_limit",
                                          "allowed", "destinations", "regions", "star"};
  for (size_t id = 0; id < lines.size(); ++id) {
    EXPECT_EQ(lines[id].rfind("level " + std::to_string(id) + ": ", 0), 0u) << lines[id];
    std::vector<std::string> names;
    for (const auto& [name, value] : FieldList(lines[id])) names.push_back(name);
    EXPECT_EQ(names, order) << lines[id];
    auto f = Fields(lines[id]);
    EXPECT_TRUE(IsBool(f["timed"]) && IsBool(f["star"])) << lines[id];
  }
  struct Case {
    int id;
    const char* kind;
    const char* page;
    const char* allowed;
  } cases[] = {{0, "training", "0", "0,1,2,3,4,5,6,7,8,9,10,11"},
               {1, "first", "0", "0,1,2,3,4,5,6,7,8,9,10,11"},
               {2, "ordinary", "0", "0,1,2,3,4,5,6,7,8,9,10,11"},
               {3, "boss", "0", "9"},
               {4, "free", "0", "0,9"},
               {11, "boss", "2", "1"},
               {44, "free", "10", "0,1,2,3,4,5,6,7,8,9,10,11"}};
  for (const Case& c : cases) {
    auto f = Fields(lines[static_cast<size_t>(c.id)]);
    EXPECT_EQ(f["kind"], c.kind) << c.id;
    EXPECT_EQ(f["page"], c.page) << c.id;
    EXPECT_EQ(f["allowed"], c.allowed) << c.id;
  }
  for (int hop : {11, 39}) {
    auto f = Fields(lines[static_cast<size_t>(hop)]);
    // A missing field would read as an empty text here, and std::stoi throws on that, which fails
    // the test.
    EXPECT_GE(std::stoi(f["destinations"]), 4) << hop;
    EXPECT_EQ(f["regions"], "2") << hop;
  }
  EXPECT_EQ(Fields(lines[4])["destinations"], "0");
  EXPECT_EQ(Fields(lines[4])["timed"], "False");
  EXPECT_EQ(Fields(lines[4])["time_limit"], "0");
}
