/*
 * Runs the content validator over content folders and checks the report that comes back. One test
 * takes the source folder as it stands and expects no problems and known totals. The other copies
 * that folder to a temporary place for each case, changes one JSON file by parsing, editing and
 * rewriting it, and looks for the expected text in the report. Both tests go through the same
 * helper, which folds the run flag, the problem count and the lines into one value.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include "app/AppOptions.h"
#include "app/ValidateContentRun.h"
#include "platform/core/Log.h"

using namespace tv;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Without TV_SOURCE_DIR the path is relative, so the tests then have to start in the source root.
fs::path SourceContent() {
  const char* src = std::getenv("TV_SOURCE_DIR");
  return src ? fs::path(src) / "content" : fs::path("content");
}

struct Checked {
  bool Ran = false;
  int Problems = 0;
  std::string Text;  // every line
};

// The log echo is off only during the run and is set to on afterwards, whatever it was before.
// When the run itself fails, Text holds the error in place of the report, so the assertion
// messages can print it either way.
Checked Validate(const fs::path& content) {
  AppOptions o;
  o.ContentDir = content;
  std::vector<std::string> lines;
  Checked c;
  std::string error;
  Log::SetEcho(false);
  c.Ran = ValidateContent(o, lines, c.Problems, error);
  Log::SetEcho(true);
  for (const auto& l : lines) c.Text += l + "\n";
  if (!c.Ran) c.Text = error;
  return c;
}

json Read(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}
// The temporary stream closes at the end of the statement, so the file is complete before the
// validator opens it.
void Write(const fs::path& file, const json& j) { std::ofstream(file) << j.dump(2); }
}  // namespace

TEST(ValidateContent, TheShippedLevelsHaveNoProblems) {
  const Checked c = Validate(SourceContent());
  ASSERT_TRUE(c.Ran) << c.Text;
  EXPECT_EQ(c.Problems, 0) << c.Text;
  // The newline ends the number, so a total of 450 would not match. Adding a level or an airport
  // means changing these totals.
  EXPECT_NE(c.Text.find("levels: 45\n"), std::string::npos) << c.Text;
  EXPECT_NE(c.Text.find("airports: 12\n"), std::string::npos) << c.Text;
}

// Each case spoils one copy of the content in one way; the problem names its file and field.
TEST(ValidateContent, EachBrokenRuleIsNamedByFileAndField) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* expected;
  } cases[] = {
      {"destination is the spawn airport",
       [](const fs::path& d) {
         json levels = Read(d / "levels.json");
         levels["levels"][1]["DestinationAirport"][0] = levels["levels"][1]["SpawnAirports"][0];
         Write(d / "levels.json", levels);
       },
       "problem: content/levels.json levels[1].DestinationAirport[0]: airport"},
      {"air start without a start point",
       [](const fs::path& d) {
         json lev = Read(d / "levels" / "lev_19.json");
         lev.erase("SpawnPoints");
         Write(d / "levels" / "lev_19.json", lev);
       },
       "problem: content/levels/lev_19.json SpawnPoints: a level without spawn airports"},
      {"gate in the ground",
       [](const fs::path& d) {
         json lev = Read(d / "levels" / "lev_23.json");
         lev["Waypoints"][1]["Position"]["Height"] = 20;
         Write(d / "levels" / "lev_23.json", lev);
       },
       "problem: content/levels/lev_23.json Waypoints[1]: the gate's rim"},
      {"hopping timer too short",
       [](const fs::path& d) {
         json lev = Read(d / "levels" / "lev_11.json");
         lev["TotalLevelTime"] = 200;
         Write(d / "levels" / "lev_11.json", lev);
       },
       "problem: content/levels/lev_11.json TotalLevelTime: 200 s; the slowest allowed aircraft (1)"},
      {"hopping in one region",
       [](const fs::path& d) {
         json levels = Read(d / "levels.json");
         // Four airports of the eastern region only.
         const int east[] = {10, 6, 2, 11};
         // Only the Airport field is replaced; the other fields of each destination stay as they
         // were.
         for (size_t i = 0; i < 4; ++i) levels["levels"][11]["DestinationAirport"][i]["Airport"] = east[i];
         Write(d / "levels.json", levels);
       },
       "levels[11].DestinationAirport: the destinations lie in 1 regions, not 2"},
      {"runway too short for the allowed aircraft",
       [](const fs::path& d) {
         json figures = Read(d / "flight-figures.json");
         figures["Aircraft"][9]["LandingRoll"] = 5000;
         Write(d / "flight-figures.json", figures);
       },
       "levels[3].DestinationAirport[0]: runway"},
  };
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("tv-validate-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    // Clearing first undoes the previous case's damage, and the copy would stop on files that
    // already exist.
    fs::remove_all(root);
    fs::copy(SourceContent(), root, fs::copy_options::recursive);
    c.spoil(root);
    const Checked r = Validate(root);
    ASSERT_TRUE(r.Ran) << c.name << ": " << r.Text;
    // One edit may break more than one rule, so the count has only a lower bound.
    EXPECT_GE(r.Problems, 1) << c.name;
    EXPECT_NE(r.Text.find(c.expected), std::string::npos) << c.name << ":\n" << r.Text;
  }
  fs::remove_all(root);
}
