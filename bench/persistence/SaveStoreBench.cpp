// Cost of the save pipeline with the full roster (12 aircraft) and catalogue (45 levels).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "content/data/ContentLoaders.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/SqlitePreferenceStore.h"

using namespace tv;

namespace {

// Stands in for a running game: the key comes from the settings file and the two counts are fixed
// at 12 and 45. PlaneInfo and LevelInfo must keep those lengths, so change both together.
void Fill(SaveDataManager& m) {
  m.EncryptionKey = LoadSettings(TV_BENCH_SETTINGS_FILE).Value.Save.EncryptionKey;
  m.RosterSize = [] { return 12; };
  m.LevelCount = [] { return 45; };
  m.PlaneInfo.assign(12, PlaneDataStore(true));
  for (int i = 0; i < 12; ++i) m.PlaneInfo[i].DiscountEndTimestamp = 1893456000 + i;
  m.LevelInfo.clear();
  // Varies the fields with the index so that the records differ: i = 7 gives 17, 7, 3, 703.5 and
  // 350.
  for (int i = 0; i < 45; ++i) m.LevelInfo.emplace_back(true, 10 + i, i, i % 4, 100.5f * i, 50 * i);
  m.CoinInfo = 123456;
  m.PlayerAnalytics.TotalPlayTime = 86400.5;
}

// Times encrypting and decrypting one record together. make runs once before the loop, so copying
// the data out of the manager is not measured.
template <class Make>
void RoundTrip(benchmark::State& state, Make make) {
  Log::SetEcho(false);
  SaveDataManager m;
  Fill(m);
  SaveRecord record = make(m);
  size_t textSize = 0;
  for (auto _ : state) {
    std::string text = m.EncryptData(record);
    SaveRecord back = m.DecryptString(text, std::monostate{});
    // Keeps the compiler from dropping the decrypted record, which nothing else reads.
    benchmark::DoNotOptimize(back);
    textSize = text.size();
  }
  state.counters["text_bytes"] = static_cast<double>(textSize);
}

void BM_Slot_Plane(benchmark::State& s) {
  RoundTrip(s, [](SaveDataManager& m) { return SaveRecord(m.PlaneInfo); });
}
void BM_Slot_Level(benchmark::State& s) {
  RoundTrip(s, [](SaveDataManager& m) { return SaveRecord(m.LevelInfo); });
}
void BM_Slot_Coins(benchmark::State& s) {
  // The cast makes the record hold a 32-bit integer, whatever type CoinInfo has.
  RoundTrip(s, [](SaveDataManager& m) { return SaveRecord(int32_t(m.CoinInfo)); });
}
void BM_Slot_Settings(benchmark::State& s) {
  RoundTrip(s, [](SaveDataManager& m) { return SaveRecord(m.PlayerSettings); });
}
void BM_Slot_Analytics(benchmark::State& s) {
  RoundTrip(s, [](SaveDataManager& m) { return SaveRecord(m.PlayerAnalytics); });
}

void BM_SaveData_Memory(benchmark::State& state) {
  Log::SetEcho(false);
  MemoryPreferenceStore store;
  SaveDataManager m;
  m.Store = &store;
  Fill(m);
  m.Init();
  // Filled twice: Init needs the key and counts beforehand, and the second call makes the timed
  // saves write these records whatever Init did to them.
  Fill(m);
  for (auto _ : state) m.SaveData();
}

void BM_SaveData_Sqlite(benchmark::State& state) {
  Log::SetEcho(false);
  // mkdtemp overwrites the six X characters in place, so it needs a writable string that ends with
  // them.
  std::string tmpl = (std::filesystem::temp_directory_path() / "tv_bench_XXXXXX").string();
  std::filesystem::path dir = mkdtemp(tmpl.data());
  {
    // The inner scope destroys the manager and then the store before remove_all deletes the
    // directory under them.
    SqlitePreferenceStore store(dir / "preferences.sqlite");
    SaveDataManager m;
    m.Store = &store;
    Fill(m);
    m.Init();
    Fill(m);
    for (auto _ : state) m.SaveData();
  }
  std::filesystem::remove_all(dir);
}

void BM_LoadData_Memory(benchmark::State& state) {
  Log::SetEcho(false);
  MemoryPreferenceStore store;
  SaveDataManager m;
  m.Store = &store;
  Fill(m);
  // There is no second Fill here: the timed loads read what the store holds once Init returns.
  m.Init();
  for (auto _ : state) m.LoadData();
}

}  // namespace

BENCHMARK(BM_Slot_Plane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slot_Level)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slot_Coins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slot_Settings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slot_Analytics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveData_Memory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveData_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadData_Memory)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
