/*
 * Plays short scripts of taps and keys on the built game in a separate process, and judges each
 * run by its exit status and printed text. Play writes the script into the data folder, starts the
 * game through the shell and collects both output streams. One fixture begins with an empty data
 * folder, so the note of the first launch appears; the other copies a folder in which a mission
 * was flown beforehand. Exit status 0 means the walk finished, 1 that a line failed, and 2 that
 * the script was refused.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {
struct Ran {
  // Stays -1 when the shell did not end with a normal exit.
  int Status = -1;
  std::string Out, Err;
};

// The folder is created as well as named; the caller has to remove it.
fs::path TempDir(const std::string& tag) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("tervalis-" + tag + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Plays `script` on a fresh game saved in `dir`; a run that does not end within three minutes is
// killed and reads as status 124.
Ran Play(const fs::path& dir, const std::string& script, const std::string& extra = "") {
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the game opens it.
  std::ofstream(dir / "script.tap") << script;
  const fs::path exe = fs::path(TV_BUILD_DIR) / "tervalis";
  std::string content;
  if (const char* src = std::getenv("TV_SOURCE_DIR"))
    content = " --content " + Quote((fs::path(src) / "content").string());
  // The extra arguments are appended as they are, so they must begin with a space and arrive
  // already quoted.
  const std::string cmd = "timeout 180 " + Quote(exe.string()) + " --headless --data-dir " + Quote(dir.string()) +
                          content + " --player " + Quote((dir / "script.tap").string()) + extra + " > " +
                          Quote((dir / "out").string()) + " 2> " + Quote((dir / "err").string());
  Ran r;
  const int status = std::system(cmd.c_str());
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = Slurp(dir / "out");
  r.Err = Slurp(dir / "err");
  return r;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PlayerRunTest : public testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir); }
  // GoogleTest builds a new fixture for each test, so each one gets its own folder.
  fs::path dir = TempDir("player");
};
}  // namespace

// Taps and the Back key alone take the player to the options and back; every line reports.
TEST_F(PlayerRunTest, TapsAndBackWalkThroughTheMenus) {
  const Ran r = Play(dir,
                     "# the first launch greets the player with a note\n"
                     "wait state Menu\n"
                     "wait screen Intro\n"
                     "tap MessagePopup/Backdrop\n"
                     "tap Intro/OptionsButton\n"
                     "wait screen Options\n"
                     "expect screen Options\n"
                     "key Escape\n"
                     "wait screen Intro\n"
                     "mark back\n");
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(Count(r.Out, "player: line="), 9u) << r.Out;
  EXPECT_NE(r.Out.find("player: line=5 tap Intro/OptionsButton -> screen=Options state=Menu frame="), std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("walk: ok path=Intro>Options>Intro\n"), std::string::npos) << r.Out;
}

// A line that cannot be carried out stops the walk there, names the line and why, and exits 1.
TEST_F(PlayerRunTest, AFailedLineSaysWhyAndStops) {
  struct Case {
    const char* script;
    const char* reason;
  };
  const Case cases[] = {
      {"wait screen Intro\ntap Intro/NoSuchButton\ntap Intro/PlayButton\n",
       "player: line=2 failed: no object \"NoSuchButton\" in Intro/NoSuchButton"},
      // The note of the first launch lies over the intro's buttons.
      {"wait screen Intro\ntap Intro/PlayButton\n", "player: line=2 failed: PlayButton is covered by"},
      {"wait screen Intro\nexpect screen Options\n", "player: line=2 failed: the screen on top is Intro"},
      {"wait screen Intro\nexpect label MessagePopup/Title \"hello\"\n",
       "player: line=2 failed: MessagePopup/Title shows \"mega quality!\""},
      {"wait screen Intro\nscreenshot a.png\n", "player: line=2 failed: screenshots need the OpenGL renderer"},
  };
  for (const Case& c : cases) {
    const Ran r = Play(dir, c.script);
    EXPECT_EQ(r.Status, 1) << c.script;
    EXPECT_NE(r.Out.find(c.reason), std::string::npos) << c.script << r.Out;
    EXPECT_EQ(Count(r.Out, "failed:"), 1u) << r.Out;
    EXPECT_NE(r.Out.find("walk: failed path=Intro"), std::string::npos) << r.Out;
    // The next case needs an empty folder again, because the note that covers the play button
    // belongs to the first launch.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

// A script that cannot be read is refused before the game starts, naming the line.
TEST_F(PlayerRunTest, AnUnreadableScriptIsRefusedWithItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait screen Intro\nwave Intro\n", "line 2: unknown command \"wave\""},
      {"tap\n", "line 1: tap takes 1 argument(s)"},
      {"\n\nexpect label A/B \"open\n", "line 3: a quoted text is not closed"},
  };
  for (const auto& [script, reason] : cases) {
    const Ran r = Play(dir, script);
    EXPECT_EQ(r.Status, 2) << script;
    EXPECT_NE(r.Err.find(reason), std::string::npos) << script << r.Err;
    // The first script opens with a valid line, yet no line may be carried out once a later one
    // cannot be read.
    EXPECT_EQ(r.Out.find("player: line="), std::string::npos) << r.Out;
  }
}

namespace {
// A data folder where the mission runner has flown aircraft 0's training and won level 1, made
// once for the walks below.
class PlayedGameTest : public testing::Test {
 protected:
  // Runs once before the first test of the suite. The outcome is kept in prepared and checked in
  // SetUp, where a failure shows the runner's output and skips the test body.
  static void SetUpTestSuite() {
    played = TempDir("played");
    std::string content;
    if (const char* src = std::getenv("TV_SOURCE_DIR"))
      content = " --content " + Quote((fs::path(src) / "content").string());
    const std::string cmd = "timeout 600 " + Quote((fs::path(TV_BUILD_DIR) / "tervalis").string()) +
                            " --headless --mission 1 --aircraft 0 --seed 7 --data-dir " + Quote(played.string()) +
                            content + " > " + Quote((played / "runner.out").string()) + " 2>&1";
    const int status = std::system(cmd.c_str());
    prepared = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(played); }
  void SetUp() override {
    ASSERT_TRUE(prepared) << Slurp(played / "runner.out");
    // Each walk plays on its own copy, so what one saves does not reach the next, and the prepared
    // folder stays as it was.
    fs::copy(played, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Without TV_SOURCE_DIR the script is looked up from the working directory. A missing file gives
  // an empty script.
  static std::string Script(const char* name) {
    const char* src = std::getenv("TV_SOURCE_DIR");
    return Slurp(fs::path(src ? src : ".") / "tests" / "scripts" / name);
  }
  // Counts the lines that are neither blank nor comments, indented or not, which is the number of
  // report lines a complete walk prints.
  static size_t ScriptLines(const std::string& script) {
    size_t n = 0;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
      const size_t start = line.find_first_not_of(" \t");
      if (start != std::string::npos && line[start] != '#') ++n;
    }
    return n;
  }

  // The prepared folder and its flag are static because the suite shares them; dir belongs to a
  // single test.
  static inline fs::path played;
  static inline bool prepared = false;
  fs::path dir = TempDir("walk");
};
}  // namespace

// The road of one mission with taps alone, flown through the head-up display.
TEST_F(PlayedGameTest, TheMenuWalkFliesLevelTwoAndComesBackToTheLevels) {
  const std::string script = Script("menu-walk.tap");
  const Ran r = Play(dir, script);
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(Count(r.Out, "player: line="), ScriptLines(script)) << r.Out;
  EXPECT_NE(r.Out.find("walk: ok path=Intro>LevelSelect>Brief>PlaneSelect>Loading>Ingame>Pass>LevelSelect\n"),
            std::string::npos)
      << r.Out;
}

// The sound walk plays through, recorded offline, every mark written where the walk reached it.
TEST_F(PlayedGameTest, TheSoundWalkPlaysThroughAndMarksEveryStep) {
  const std::string script = Script("sound-walk.tap");
  const fs::path out = dir / "rec";
  // Creates the recording folder and the stems folder inside it before the game is given paths
  // into them.
  fs::create_directories(out / "stems");
  const Ran r = Play(dir, script,
                     " --audio-out " + Quote((out / "out.wav").string()) + " --audio-stems " +
                         Quote((out / "stems").string()) + " --audio-marks " + Quote((out / "marks.txt").string()));
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("walk: ok "), std::string::npos) << r.Out;
  const std::string marks = Slurp(out / "marks.txt");
  std::istringstream in(script);
  // The space added after the line makes the whole name match: "mark back" is not satisfied by an
  // entry for "mark backwards".
  for (std::string line; std::getline(in, line);)
    if (line.rfind("mark ", 0) == 0) { EXPECT_NE(marks.find(line + " "), std::string::npos) << line << "\n" << marks; }
  EXPECT_TRUE(fs::exists(out / "out.wav"));
}
