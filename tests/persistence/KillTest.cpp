/*
 * Kills a child process in the middle of its saving, twenty times over, and checks that the store
 * it leaves behind loads as one complete generation. Each round starts the child, waits for its
 * first reported save, kills it after a random pause and opens the same store in this process. The
 * directory is kept between rounds, so the generation has to keep rising.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "PersistenceTestSupport.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/storage/SqlitePreferenceStore.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

// The caller must reap Pid and close Out, the read end of the child's output. Both stay -1 when no
// pipe could be made.
struct Child {
  pid_t Pid = -1;
  int Out = -1;
};

Child Spawn(const fs::path& dataDir) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  // The strings are built before the fork, so the child has little to do before execl.
  std::string exe = TV_KILL_CHILD;
  std::string dir = dataDir.string();
  std::string settings = (test::SourceDir() / "content" / "settings.json").string();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execl(exe.c_str(), exe.c_str(), dir.c_str(), settings.c_str(), static_cast<char*>(nullptr));
    // Leaves without running the exit handlers copied from the parent.
    _exit(127);
  }
  // With this end still open here, read would never report the end of the output if the child
  // died.
  close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// Waits (up to 20 s, the sanitizer build starts slowly) until the child reports a finished save.
bool WaitForFirstSave(int fd) {
  std::string seen;
  char buf[256];
  while (seen.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// Every slot decodes after each kill, all five come from one SaveData generation, and no
// committed generation is lost.
TEST(SaveKill, KilledWhileSavingNeverLeavesABrokenOrMixedSet) {
  std::string tmpl = (fs::temp_directory_path() / "tv_kill_XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  // A fixed seed repeats the same pauses in each run.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pauseUs(0, 30000);
  Log::SetEcho(false);
  int lastGeneration = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child c = Spawn(dir);
    ASSERT_GT(c.Pid, 0);
    bool saved = WaitForFirstSave(c.Out);
    usleep(static_cast<useconds_t>(pauseUs(rng)));
    kill(c.Pid, SIGKILL);
    int status = 0;
    waitpid(c.Pid, &status, 0);
    close(c.Out);
    // Checked only after the kill, wait and close, so a failed round leaves no child behind.
    ASSERT_TRUE(saved) << "the child never finished a save";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";

    SqlitePreferenceStore store(dir / "preferences.sqlite");
    SaveDataManager m;
    m.Store = &store;
    m.EncryptionKey = test::GameKey();
    m.RosterSize = [] { return 12; };
    m.LevelCount = [] { return 45; };
    m.LoadData();
    ASSERT_FALSE(m.HasUnreadableSlots());
    int g = m.PlayerAnalytics.TotalLaunches;
    EXPECT_GT(g, lastGeneration);
    EXPECT_EQ(m.CoinInfo, g);
    EXPECT_EQ(m.PlayerSettings.LevelSelectPageID, g);
    EXPECT_EQ(m.PlaneInfo[0].DiscountPercentage, g);
    EXPECT_EQ(m.LevelInfo[0].TotalMoneyEarned, g);
    // The generation also picks a record: 30 is written to plane 30 % 12 = 6 and level 30.
    EXPECT_EQ(m.PlaneInfo[g % 12].DiscountEndTimestamp, g);
    EXPECT_EQ(m.LevelInfo[g % 45].TotalAttempts, g);
    EXPECT_EQ(m.PlayerAnalytics.TotalPlayTime, 0.5 * g);
    lastGeneration = g;
  }
  Log::SetEcho(true);
  fs::remove_all(dir);
}

}  // namespace
