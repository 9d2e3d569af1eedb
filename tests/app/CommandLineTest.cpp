/*
 * Checks the command line at two levels: the parser in process, on a small table of rows, and the
 * built program through a shell. ParseArguments writes values into an AppOptions and returns the
 * error and the rows given; CheckArguments then applies the rows' own checks, and GivenMode finds
 * the row to run, if there is one. The program tests go through RunTervalis, which sends both
 * output streams to files in the test's folder and reads them back with the exit status. A last
 * test covers the choice of frame interval.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/Arguments.h"
#include "app/MediaRun.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
// An empty text means accepted. Just 0 is refused, so the unset value -1 would pass.
std::string CheckPositive(const AppOptions& o) { return o.Frames == 0 ? "no frames" : ""; }
// The 7 lets a test see that this function was reached through its row.
int RunNothing(const AppOptions&) { return 7; }

// A small table with one row of every kind.
const OptionRow kRows[] = {
    {.Name = "--headless", .Help = "flag", .Target = &AppOptions::Headless},
    {.Name = "--frames",
     .Value = "N",
     .Help = "number",
     .Target = &AppOptions::Frames,
     .Max = 500,
     .Check = CheckPositive},
    {.Name = "--scene", .Value = "S", .Help = "choice", .Target = &AppOptions::Scene, .Choices = "game|showcase"},
    {.Name = "--data-dir", .Value = "DIR", .Help = "path\nsecond line", .Target = &AppOptions::DataDir},
    {.Name = "--help", .Alias = "-h", .Help = "mode", .Target = &AppOptions::Help, .Run = RunNothing},
};

ParsedArguments Parse(std::vector<const char*> args, AppOptions& out) { return ParseArguments(kRows, args, out); }
}  // namespace

TEST(Arguments, ValuesGoToTheirFields) {
  AppOptions o;
  // Leading zeros do not make a number octal: "007" is 7. "a b" is one argument, so its space
  // stays in the path.
  ParsedArguments p = Parse({"--scene", "showcase", "--headless", "--frames", "007", "--data-dir", "a b"}, o);
  ASSERT_EQ(p.Error, "");
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Scene, "showcase");
  EXPECT_EQ(o.Frames, 7);
  EXPECT_EQ(o.DataDir, fs::path("a b"));
  // Given holds rows, not words: seven words make four entries, in the order they were typed.
  ASSERT_EQ(p.Given.size(), 4u);
  EXPECT_EQ(p.Given[0]->Name, "--scene");
  // The rows given so far have no Run, so there is no mode to start.
  EXPECT_EQ(GivenMode(p), nullptr);

  // The alias leads to the same row as --help, and a flag before it does not hide the mode.
  ParsedArguments help = Parse({"--headless", "-h"}, o);
  ASSERT_NE(GivenMode(help), nullptr);
  EXPECT_EQ(GivenMode(help)->Run(o), 7);
}

// Error is a part of the expected message, not the whole. A number that fits but is too large is
// named bare (501), while one of twenty digits, beyond 64 bits, is quoted like any other text that
// is not a number.
TEST(Arguments, RefusesWhatIsNotExactlyAValue) {
  struct Case {
    std::vector<const char*> Args;
    const char* Error;
  } cases[] = {
      {{"--frames", ""}, "--frames wants a whole number from 0 to 500, not \"\""},
      {{"--frames", " 5"}, "not \" 5\""},
      {{"--frames", "5 "}, "not \"5 \""},
      {{"--frames", "-1"}, "not \"-1\""},
      {{"--frames", "+5"}, "not \"+5\""},
      {{"--frames", "0x10"}, "not \"0x10\""},
      {{"--frames", "501"}, "from 0 to 500, not 501"},
      {{"--frames", "99999999999999999999"}, "not \"99999999999999999999\""},
      {{"--frames"}, "--frames needs a value (N)"},
      {{"--data-dir", ""}, "--data-dir wants a DIR, not an empty text"},
      {{"--scene", "world"}, "--scene is one of game|showcase, not \"world\""},
      {{"--scene", ""}, "--scene wants a S, not an empty text"},
      {{"--fly", "3"}, "unknown option --fly"},
      {{"--headless", "extra"}, "unknown option extra"},
  };
  for (const Case& c : cases) {
    AppOptions o;
    ParsedArguments p = Parse(c.Args, o);
    EXPECT_NE(p.Error.find(c.Error), std::string::npos) << c.Args[0] << ": " << p.Error;
    // A fresh AppOptions has -1 here, so this shows that the refused value was not stored.
    EXPECT_EQ(o.Frames, -1) << c.Args[0];
    EXPECT_TRUE(o.DataDir.empty()) << c.Args[0];
  }
}

// ValueLast takes the value from the end of the command line, not from the next word. In "notify
// --data-dir d" the d becomes the message and --data-dir is left without a value; in "notify {}
// extra" the message is extra and {} is an unknown option.
TEST(Arguments, ASubcommandTakesTheLastWordWhereverItsOptionsStand) {
  const OptionRow rows[] = {
      {.Name = "--data-dir", .Value = "DIR", .Target = &AppOptions::DataDir},
      {.Name = "notify", .Value = "JSON", .Target = &AppOptions::NotifyMessage, .Run = RunNothing, .ValueLast = true},
  };
  struct Case {
    std::vector<const char*> Args;
    const char* Message;
    const char* Dir;
    const char* Error;
  } cases[] = {
      {{"notify", "--data-dir", "d", "{}"}, "{}", "d", ""},
      {{"--data-dir", "d", "notify", "{\"a\":1}"}, "{\"a\":1}", "d", ""},
      {{"notify", "{}"}, "{}", "", ""},
      {{"notify"}, "", "", "notify needs a value (JSON)"},
      {{"notify", "--data-dir", "d"}, "d", "", "needs a value (DIR)"},
      {{"notify", "{}", "extra"}, "extra", "", "unknown option {}"},
  };
  for (const Case& c : cases) {
    AppOptions o;
    ParsedArguments p = ParseArguments(rows, c.Args, o);
    EXPECT_EQ(p.Error.find(c.Error) == std::string::npos, false) << c.Args.back() << ": " << p.Error;
    // Fields are compared for accepted lines alone; a refused one may have filled some of them.
    if (*c.Error) continue;
    EXPECT_EQ(o.NotifyMessage, c.Message);
    EXPECT_EQ(o.DataDir, fs::path(c.Dir));
    ASSERT_NE(GivenMode(p), nullptr);
  }
}

// The range of --frames starts at 0, so parsing accepts 0 and the refusal has to come from the
// row's Check.
TEST(Arguments, ChecksRunOnlyForGivenOptions) {
  AppOptions o;
  o.Frames = 0;  // the check would refuse it, but --frames is not given
  ParsedArguments p = Parse({"--headless"}, o);
  EXPECT_EQ(CheckArguments(p, o), "");
  p = Parse({"--frames", "0"}, o);
  EXPECT_EQ(CheckArguments(p, o), "no frames");
}

// Help starts at column 22: two spaces, ten characters of "--frames N" and ten spaces of padding.
// A second help line is indented by the same 22.
TEST(Arguments, UsageListsEveryRowWithItsHelpAligned) {
  const std::string text = Usage(kRows);
  EXPECT_NE(text.find("  --frames N          number\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  --help, -h          mode\n"), std::string::npos) << text;
  EXPECT_NE(text.find("path\n                      second line\n"), std::string::npos) << text;
}

// The real program: refusals come before start-up, once, on standard error.
namespace {
// Status stays -1 when the command did not end by a normal exit.
struct Ran {
  int Status = -1;
  std::string Out, Err;
};

// The random number keeps test processes running at the same time out of each other's folders.
fs::path TempDir(const std::string& tag) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("tervalis-" + tag + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

// A file that cannot be opened reads as an empty text.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Makes one shell word of a text with spaces, or of an empty one. The text itself must hold no
// single quote, which would end the word early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs tervalis with args (already quoted) in env (a prefix such as "env -u DISPLAY"); a run that
// does not end within a minute is killed and reads as status 124.
Ran RunTervalis(const fs::path& dir, const std::string& args, const std::string& env = "") {
  const fs::path exe = fs::path(TV_BUILD_DIR) / "tervalis";
  std::string content;
  if (const char* src = std::getenv("TV_SOURCE_DIR"))
    content = " --content " + Quote((fs::path(src) / "content").string());
  // The env prefix stands first so that it launches timeout and, through it, the program. The args
  // come after the fixed options, and the redirections put out and err in the data folder itself.
  const std::string cmd = env + " timeout 60 " + Quote(exe.string()) + " --data-dir " + Quote(dir.string()) + content +
                          " " + args + " > " + Quote((dir / "out").string()) + " 2> " + Quote((dir / "err").string());
  Ran r;
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code, so the code has to be unpacked.
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = Slurp(dir / "out");
  r.Err = Slurp(dir / "err");
  return r;
}

// The search goes on one character after a hit, so overlapping hits count too: "aa" is in "aaa"
// twice. The refusal test uses it to see that a reason is printed once, not repeated.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CommandLine : public testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir); }
  // GoogleTest builds a new fixture for each test, so each one gets a new folder.
  fs::path dir = TempDir("args");
};
}  // namespace

TEST_F(CommandLine, RefusesBadValuesBeforeStartingWithTheReason) {
  struct Case {
    std::string Args;
    std::string Error;
  } cases[] = {
      {"--headless --fly 12", "--fly: there is no aircraft 12 (0 to 11)"},
      {"--fly 1000", "--fly: there is no aircraft 1000 (0 to 11)"},
      {"--headless --frames ''", "--frames wants a whole number"},
      {"--headless --frames ' 5'", "--frames wants a whole number"},
      {"--headless --data-dir ''", "--data-dir wants a DIR, not an empty text"},
      {"--headless --screenshot " + Quote((dir / "missing" / "x.png").string()), "does not exist"},
      {"--headless --screenshot " + Quote(dir.string()), "is a folder"},
      {"--scene nowhere", "--scene is one of"},
  };
  // The cases share one folder, so a save file left by one run would also fail the cases after it.
  for (const Case& c : cases) {
    Ran r = RunTervalis(dir, c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args << "\n" << r.Err;
    EXPECT_EQ(Count(r.Err, c.Error), 1u) << c.Args << "\n" << r.Err;
    EXPECT_EQ(r.Out, "") << c.Args;
    // Nothing started: no save, no audio lines.
    EXPECT_FALSE(fs::exists(dir / "preferences.sqlite")) << c.Args;
    EXPECT_EQ(r.Err.find("Audio"), std::string::npos) << c.Args << "\n" << r.Err;
  }
}

TEST_F(CommandLine, ReadOnlyScreenshotFolderIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::path folder = dir / "locked";
  fs::create_directories(folder);
  // Read and execute let the program find and enter the folder but not create a file in it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  Ran r = RunTervalis(dir, "--headless --screenshot " + Quote((folder / "x.png").string()));
  // The rights come back before the checks, so that TearDown can clear the folder whatever the
  // outcome.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("cannot be written"), std::string::npos) << r.Err;
}

TEST_F(CommandLine, HelpListsTheOptions) {
  Ran r = RunTervalis(dir, "--help");
  EXPECT_EQ(r.Status, 0);
  for (const char* name : {"--headless", "--scene", "--fly", "--screenshot", "--frames", "--data-dir", "--content"})
    EXPECT_NE(r.Out.find(name), std::string::npos) << name;
}

// With no display every mode ends by itself and prints its report.
TEST_F(CommandLine, WithoutADisplayEveryModeEndsWithAReport) {
  struct Case {
    std::string Args;
    std::string Env;
    std::vector<std::string> Lines;
  } cases[] = {
      {"--fly 0", "env -u DISPLAY -u WAYLAND_DISPLAY", {"flight: started\n", "startup_ms: ", "run_ms: "}},
      {"", "env -u DISPLAY -u WAYLAND_DISPLAY", {"level_state: Menu\n", "startup_ms: ", "run_ms: "}},
      // A display that SDL can only serve with its invisible drivers counts as none.
      {"--fly 0", "env SDL_VIDEODRIVER=offscreen", {"flight: started\n"}},
      {"--scene showcase", "env -u DISPLAY -u WAYLAND_DISPLAY", {"scene: showcase\n", "run_ms: "}},
  };
  for (const Case& c : cases) {
    Ran r = RunTervalis(dir, c.Args, c.Env);
    // A machine that cannot render offscreen has nothing to check for this case; the loop goes on,
    // since other cases may still run.
    if (r.Err.find("No window and no offscreen rendering") != std::string::npos) continue;
    EXPECT_EQ(r.Status, 0) << c.Env << " " << c.Args << "\n" << r.Err;
    for (const std::string& line : c.Lines) EXPECT_NE(r.Out.find(line), std::string::npos) << c.Args << "\n" << r.Out;
  }
}

TEST_F(CommandLine, ScreenshotIsNamedInTheReport) {
  const fs::path shot = dir / "shot.png";
  Ran r = RunTervalis(dir, "--headless --scene showcase --frames 3 --screenshot " + Quote(shot.string()));
  if (r.Err.find("No window and no offscreen rendering") != std::string::npos) GTEST_SKIP() << "No offscreen OpenGL";
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::exists(shot));
  // The newline in the searched text makes sure that the path ends the line.
  EXPECT_NE(r.Out.find("screenshot: " + shot.string() + "\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("frames: 3\n"), std::string::npos) << r.Out;
}

// Intervals are in seconds. A target of 30 on a 60 Hz display gives the longer 1/30; a target of 0
// or -1 leaves the pace to the display, so 75 Hz gives 1/75.
TEST(FrameInterval, WindowFramesNeverRunFasterThanTheTargetOrTheDisplay) {
  struct Case {
    int TargetFps, RefreshHz;
    double Interval;
  } cases[] = {
      {-1, 60, 1 / 60.0},                       // platform default: the display's refresh
      {-1, 144, 1 / 144.0}, {-1, 0, 1 / 60.0},  // refresh unknown
      {30, 60, 1 / 30.0},                       // battery save
      {30, 0, 1 / 30.0},    {0, 75, 1 / 75.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(FrameInterval(c.TargetFps, c.RefreshHz), c.Interval) << c.TargetFps << " " << c.RefreshHz;
}
