#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/SaveCodec.h"
#include "persistence/SaveDataTypes.h"
#include "persistence/SaveRecord.h"
#include "platform/scene/Component.h"
#include "platform/storage/PreferenceStore.h"

namespace tv {

// Keeps the player's progress in memory and writes it to the preference store, one text per
// slot: binary serialisation -> Base64 -> positional scramble -> URL escaping.
class SaveDataManager : public Component {
 public:
  static inline SaveDataManager* Instance = nullptr;

  std::vector<PlaneDataStore> PlaneInfo;
  std::vector<LevelDataStore> LevelInfo;
  AnalyticsStore PlayerAnalytics;
  SettingsStore PlayerSettings = SettingsStore::NewPlayer();
  // Set from SaveSettings (content/settings.json) before Init. Never log it.
  std::u16string EncryptionKey;
  int IterationLimit = 500;
  int CoinInfo = 0;

  // Where the roster and catalogue lengths come from; when empty, the plane and level managers.
  std::function<int()> RosterSize;
  std::function<int()> LevelCount;
  // The preference store to use; Preferences::Current() when null.
  PreferenceStore* Store = nullptr;

  ~SaveDataManager() override;
  void OnCreate() override;
  void OnDestroy() override;

  // Writes are allowed (set by Init).
  bool Ready() const { return ready_; }
  // Writes nothing more until the next Init: the player wiped the save and the game quits.
  void StopSaving() { ready_ = false; }

  // Ready, LoadData, then SaveData. Throws PreferenceStoreError (logged) when the store fails,
  // SaveDataError when no encryption key is set.
  void Init();
  // Replaces every record by the stored one. A slot that cannot be decoded is logged, takes its
  // default in memory and is marked unreadable; the other slots still load.
  void LoadData();
  // All five slots in one transaction (unreadable slots are left as stored). Nothing before Init.
  void SaveData();
  // One slot; SecurityToken, VersionNumber or an unreadable slot write nothing. A store failure is
  // logged and reported as false (the records stay in memory for the next save).
  bool SaveSingle(SaveDataTypes SelectedSave);
  // Removes every preference key, reloads the defaults and writes them; clears the unreadable marks.
  void DeleteSaveData();

  // The write pipeline; "" on failure (logged).
  std::string EncryptData(const SaveRecord& SessionData);
  // The read pipeline. An empty text gives DefaultReturnVal; a text that does not decode is
  // logged and throws SaveDataError.
  SaveRecord DecryptString(std::string_view LoadedRawData, const SaveRecord& DefaultReturnVal);
  // Stores Data under the slot's key if Ready (and the slot is not marked unreadable).
  void SaveEncryptedString(SaveDataTypes KeyName, std::string_view Data);

  // Some slot failed to decode at the last load (start-up shows the invalid-save screen).
  bool HasUnreadableSlots() const;
  bool IsSlotUnreadable(SaveDataTypes slot) const;

 private:
  PreferenceStore& Prefs();
  int CurrentRosterSize();
  int CurrentLevelCount();
  void RequireKey(const char* action);
  SaveRecord LoadSlot(SaveDataTypes slot, SaveRecord fallback);
  // DecryptString whose failure names the slot (empty: none).
  SaveRecord Decrypt(std::string_view LoadedRawData, const SaveRecord& DefaultReturnVal, std::string_view slotName);
  void WarnNotSaving(SaveDataTypes slot);
  SaveRecord CurrentRecord(SaveDataTypes slot) const;

  bool ready_ = false;
  std::array<bool, 5> unreadable_{};
  std::array<bool, 5> warnedNotSaving_{};
};

}  // namespace tv
