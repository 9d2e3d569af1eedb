// Fuzz target for everything that reads a stored slot: URL unescaping, the scramble, Base64,
// the binary reader and the record layout checks. The input is a slot's stored text; the same
// bytes are also fed to the binary reader directly so mutations reach it without Base64.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/data/ContentLoaders.h"
#include "persistence/NrbfReader.h"
#include "persistence/NrbfWriter.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace {

tv::SaveDataManager& Manager() {
  static tv::SaveDataManager* m = [] {
    tv::Log::SetEcho(false);
    auto* sdm = new tv::SaveDataManager();
    auto settings = tv::LoadSettings(TV_FUZZ_SETTINGS_FILE);
    if (!settings.Ok()) std::abort();
    sdm->EncryptionKey = settings.Value.Save.EncryptionKey;
    sdm->RosterSize = [] { return 12; };
    sdm->LevelCount = [] { return 45; };
    return sdm;
  }();
  return *m;
}

// A record that was read must write and read back to the same bytes.
void CheckRoundTrip(const tv::SaveRecord& r) {
  if (std::holds_alternative<std::monostate>(r)) return;
  std::vector<uint8_t> once = tv::NrbfWriter::Serialize(r);
  if (tv::NrbfWriter::Serialize(tv::NrbfReader::Deserialize(once)) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tv::SaveDataManager& m = Manager();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    tv::SaveRecord r = m.DecryptString(text, std::monostate{});
    CheckRoundTrip(r);
    if (!std::holds_alternative<std::monostate>(r)) {
      tv::SaveRecord back = m.DecryptString(m.EncryptData(r), std::monostate{});
      if (tv::NrbfWriter::Serialize(back) != tv::NrbfWriter::Serialize(r)) std::abort();
    }
  } catch (const tv::SaveDataError&) {}
  try {
    CheckRoundTrip(tv::NrbfReader::Deserialize(std::span<const uint8_t>(data, size)));
  } catch (const tv::SaveDataError&) {}
  // The whole load with this text in every slot: per-slot recovery and list fitting.
  tv::MemoryPreferenceStore store;
  for (const char* key :
       {"SavedData_Plane", "SavedData_Level", "SavedData_Coins", "SavedData_Settings", "SavedData_Analytics"})
    store.SetString(key, text);
  m.Store = &store;
  m.LoadData();
  m.Store = nullptr;
  if (m.PlaneInfo.size() != 12 || m.LevelInfo.size() != 45) std::abort();
  return 0;
}
