// Saves all five slots over and over, each generation stamped with one counter in every slot,
// and prints "saved N" after each. Usage: persistence_kill_child <data dir> <settings.json>
#include <cstdio>
#include <stdexcept>

#include "content/data/ContentLoaders.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/storage/SqlitePreferenceStore.h"

// Has no normal end: the loop runs until the process is killed. It returns 2 for a wrong argument
// count, 3 when a slot cannot be read at start, and 1 for an exception.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data dir> <settings.json>\n", argv[0]);
    return 2;
  }
  try {
    tv::Log::SetEcho(false);
    tv::SqlitePreferenceStore store(std::filesystem::path(argv[1]) / "preferences.sqlite");
    tv::SaveDataManager m;
    m.Store = &store;
    auto settings = tv::LoadSettings(argv[2]);
    if (!settings.Ok()) throw std::runtime_error(settings.Error);
    m.EncryptionKey = settings.Value.Save.EncryptionKey;
    // These sizes must cover the indexes used below, g % 12 and g % 45.
    m.RosterSize = [] { return 12; };
    m.LevelCount = [] { return 45; };
    m.Init();
    if (m.HasUnreadableSlots()) {
      std::fprintf(stderr, "unreadable slot at start\n");
      return 3;
    }
    for (;;) {
      // Counts on from the loaded save, so a restarted process continues the numbering where the
      // last readable generation stopped.
      int g = m.PlayerAnalytics.TotalLaunches + 1;
      m.CoinInfo = g;
      m.PlayerAnalytics.TotalLaunches = g;
      m.PlayerAnalytics.TotalPlayTime += 0.5;
      m.PlayerSettings.LevelSelectPageID = g;
      m.PlaneInfo[g % 12].DiscountEndTimestamp = g;
      m.PlaneInfo[0].DiscountPercentage = g;
      m.LevelInfo[g % 45].TotalAttempts = g;
      m.LevelInfo[0].TotalMoneyEarned = g;
      m.SaveData();
      std::printf("saved %d\n", g);
      // Stdout into a pipe is buffered in blocks; without the flush, a kill would lose lines for
      // generations that were already saved.
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
