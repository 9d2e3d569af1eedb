#include "platform/storage/Preferences.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/SqlitePreferenceStore.h"

namespace tv {

namespace {
std::unique_ptr<PreferenceStore>& Installed() {
  static std::unique_ptr<PreferenceStore> store;
  return store;
}
PreferenceStore& Fallback() {
  static MemoryPreferenceStore store;
  return store;
}
}  // namespace

PreferenceStore& Preferences::Current() {
  auto& s = Installed();
  return s ? *s : Fallback();
}

void Preferences::Install(std::unique_ptr<PreferenceStore> store) { Installed() = std::move(store); }

OpenedPreferenceStore OpenPreferenceStore(const std::filesystem::path& dataDir) {
  OpenedPreferenceStore result;
  result.File = dataDir / "preferences.sqlite";
  try {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw PreferenceStoreError("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    result.Store = std::make_unique<SqlitePreferenceStore>(result.File);
    Log::Info("Preferences: using " + result.File.string());
  } catch (const std::exception& e) {
    Log::Error(std::string("Preferences: cannot use ") + result.File.string() + ": " + e.what());
    Log::Warning(
        "Preferences: running on an in-memory store; progress made now will not be kept. "
        "The file above was left as it is.");
    result.Store = std::make_unique<MemoryPreferenceStore>();
    result.IsFallback = true;
  }
  return result;
}

std::filesystem::path DefaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "tervalis";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "tervalis";
  return {};
}

}  // namespace tv
