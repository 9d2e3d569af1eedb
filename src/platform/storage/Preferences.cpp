/*
 * Holds the process-wide preference store and opens the one on disk. Current gives the installed
 * store, or an in-memory one while none is installed. OpenPreferenceStore tries the SQLite file
 * and turns a failure into an in-memory store plus a reason; it installs nothing itself, so its
 * caller has to pass the result to Install.
 */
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
// Values written here before Install stay here; they are not carried over to the new store.
PreferenceStore& Fallback() {
  static MemoryPreferenceStore store;
  return store;
}
std::optional<SavingOff>& InstalledSavingOff() {
  static std::optional<SavingOff> off;
  return off;
}
}  // namespace

PreferenceStore& Preferences::Current() {
  auto& s = Installed();
  return s ? *s : Fallback();
}

void Preferences::Install(std::unique_ptr<PreferenceStore> store, std::optional<SavingOff> savingOff) {
  Installed() = std::move(store);
  // Tests the store just moved in: installing null also clears the notice.
  InstalledSavingOff() = Installed() ? std::move(savingOff) : std::nullopt;
}

const std::optional<SavingOff>& Preferences::CurrentSavingOff() { return InstalledSavingOff(); }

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
    result.Reason = e.what();
    // The report and the notice name the file on their own.
    const std::string prefix = "preferences file " + result.File.string() + ": ";
    // rfind from position 0 matches only at the start, so a message without this prefix is kept
    // whole.
    if (result.Reason.rfind(prefix, 0) == 0) result.Reason.erase(0, prefix.size());
    Log::Error(std::string("Preferences: cannot use ") + result.File.string() + ": " + e.what());
    std::error_code ec;
    // With ec, a failed check yields false instead of throwing out of the handler.
    const bool fileExists = std::filesystem::exists(result.File, ec);
    Log::Warning(std::string("Preferences: running on an in-memory store; progress made now will not be kept.") +
                 (fileExists ? " The file above was left as it is." : ""));
    result.Store = std::make_unique<MemoryPreferenceStore>();
    result.IsFallback = true;
  }
  return result;
}

std::filesystem::path DefaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored like an unset or empty one: "data" falls through to HOME, where
  // /home/u gives /home/u/.local/share/tervalis. With neither usable, the result is an empty path.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "tervalis";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "tervalis";
  return {};
}

}  // namespace tv
