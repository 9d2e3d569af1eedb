#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/PreferenceStore.h"

namespace tv {

// Why progress is kept in memory only: the player's file could not be used.
struct SavingOff {
  std::filesystem::path File;
  std::string Reason;
};

// The store the game uses. Until one is installed, Current() is a private in-memory store, so
// code under test never touches the player's files.
class Preferences {
 public:
  static PreferenceStore& Current();
  // nullptr goes back to the in-memory store. savingOff: the store stands in for a file that
  // could not be used (the game tells the player); none for a store that is meant to forget.
  static void Install(std::unique_ptr<PreferenceStore> store, std::optional<SavingOff> savingOff = std::nullopt);
  static const std::optional<SavingOff>& CurrentSavingOff();
};

struct OpenedPreferenceStore {
  std::unique_ptr<PreferenceStore> Store;
  // True when the file could not be used and Store keeps everything in memory only.
  bool IsFallback = false;
  std::filesystem::path File;
  std::string Reason;  // why the file could not be used
  std::optional<SavingOff> Off() const {
    return IsFallback ? std::optional<SavingOff>(SavingOff{.File = File, .Reason = Reason}) : std::nullopt;
  }
};

// Opens "preferences.sqlite" in dataDir (creating the folder). When that fails, logs the file and
// the reason and falls back to memory; the file itself is left untouched.
OpenedPreferenceStore OpenPreferenceStore(const std::filesystem::path& dataDir);

// $XDG_DATA_HOME/tervalis, else $HOME/.local/share/tervalis (relative XDG values are ignored,
// as the XDG rules ask). Empty when neither variable helps.
std::filesystem::path DefaultDataDirectory();

}  // namespace tv
