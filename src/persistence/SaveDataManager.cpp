/*
 * Moves the player's records between memory and the preference store. Loading takes each slot
 * through LoadSlot and Decrypt, then fits the two lists to the roster and level counts; saving
 * takes each record through CurrentRecord and EncryptData to SaveEncryptedString. Two pieces of
 * state gate the writes: ready_, which Init sets, and the unreadable marks, which LoadData resets
 * and LoadSlot sets so that a slot that failed to decode keeps its stored text. Both directions
 * need the encryption key, so it must be in place before Init.
 */
#include "persistence/SaveDataManager.h"

#include <algorithm>

#include "persistence/NrbfReader.h"
#include "persistence/NrbfWriter.h"
#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"

namespace tv {

namespace {
constexpr SaveDataTypes kSaveOrder[] = {SaveDataTypes::SavedData_Plane, SaveDataTypes::SavedData_Level,
                                        SaveDataTypes::SavedData_Coins, SaveDataTypes::SavedData_Settings,
                                        SaveDataTypes::SavedData_Analytics};

// Guards the five-element mark arrays: the reserved members 6 and 7 would index past their end.
bool IsSlot(SaveDataTypes t) {
  int v = static_cast<int>(t);
  return v >= 0 && v <= 4;
}

// The variant index each slot must decode to.
size_t ExpectedIndex(SaveDataTypes t) {
  // These numbers follow the order of the alternatives in SaveRecord, so inserting one there
  // shifts them. Index 0 is monostate and belongs to no slot.
  switch (t) {
    case SaveDataTypes::SavedData_Plane: return 1;
    case SaveDataTypes::SavedData_Level: return 2;
    case SaveDataTypes::SavedData_Coins: return 3;
    case SaveDataTypes::SavedData_Settings: return 4;
    default: return 5;
  }
}
}  // namespace

SaveDataManager::~SaveDataManager() {
  // A duplicate that OnCreate turned away must not clear the pointer to the registered instance.
  if (Instance == this) Instance = nullptr;
}

void SaveDataManager::OnCreate() {
  if (Instance && Instance != this) {
    Log::Error("Tried to create multiple SaveDataManager instances!");
    return;
  }
  Instance = this;
}

void SaveDataManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

PreferenceStore& SaveDataManager::Prefs() { return Store ? *Store : Preferences::Current(); }

// Without a callback the count is 0, and LoadData then leaves the list at its stored length.
int SaveDataManager::CurrentRosterSize() { return RosterSize ? RosterSize() : 0; }
int SaveDataManager::CurrentLevelCount() { return LevelCount ? LevelCount() : 0; }

// LoadData calls this before it clears anything, so a missing key leaves the records in memory as
// they were.
void SaveDataManager::RequireKey(const char* action) {
  if (EncryptionKey.empty()) {
    std::string msg = std::string("Cannot ") + action + " the saved data: the encryption key is not set!";
    Log::Error(msg);
    throw SaveDataError(msg);
  }
}

bool SaveDataManager::HasUnreadableSlots() const {
  return std::find(unreadable_.begin(), unreadable_.end(), true) != unreadable_.end();
}

bool SaveDataManager::IsSlotUnreadable(SaveDataTypes slot) const {
  return IsSlot(slot) && unreadable_[static_cast<size_t>(slot)];
}

void SaveDataManager::Init() {
  RequireKey("load");
  // Must come before SaveData, which returns at once while ready_ is false.
  ready_ = true;
  LoadData();
  // Writing straight back stores the defaults of fresh slots and the resized lists.
  SaveData();
}

void SaveDataManager::WarnNotSaving(SaveDataTypes slot) {
  // Every save asks again; once per slot until the next load is enough to know.
  bool& warned = warnedNotSaving_[static_cast<size_t>(slot)];
  if (warned) return;
  warned = true;
  Log::Warning(std::string("Not saving ") + std::string(SaveDataKeyName(slot)) +
               ": its stored data could not be read and is kept until the saved data is cleared.");
}

// The two try blocks separate two kinds of failure: a store error is rethrown and ends the whole
// load, while a decoding error costs only this slot its stored value.
SaveRecord SaveDataManager::LoadSlot(SaveDataTypes slot, SaveRecord fallback) {
  const std::string_view key = SaveDataKeyName(slot);
  std::string text;
  bool foreignRow = false;
  try {
    text = Prefs().GetString(key);
    // A row of another kind reads as no text, yet it is there: it must not be taken for a
    // fresh slot and overwritten.
    foreignRow = text.empty() && Prefs().HasKey(key) && !Prefs().HasString(key);
  } catch (const PreferenceStoreError& e) {
    Log::Error(std::string("Loading the preferences failed! Reason: ") + e.what());
    throw;
  }
  try {
    // Thrown inside this try so that the handler below marks the slot as unreadable.
    if (foreignRow) {
      const std::string why = std::string(key) + ": the stored value is not a text";
      Log::Error("Load data serialization failed! Reason: " + why);
      throw SaveDataError(why);
    }
    SaveRecord r = Decrypt(text, fallback, key);
    // Keeps the std::get calls in LoadData from meeting the wrong alternative: a coin balance
    // (index 3) under the level key, which expects 2, is refused. Index 0 passes only when the
    // fallback is also monostate, which is how an empty coin slot gets through.
    if (r.index() != ExpectedIndex(slot) && !(r.index() == 0 && fallback.index() == 0)) {
      std::string why = std::string(key) + " holds a " + std::string(SaveRecordKindName(r));
      Log::Error("Load data serialization failed! Reason: " + why);
      throw SaveDataError(why);
    }
    return r;
  } catch (const SaveDataError&) {
    // Already logged. Keep going on the default; the stored text stays untouched.
    unreadable_[static_cast<size_t>(slot)] = true;
    return fallback;
  }
}

void SaveDataManager::LoadData() {
  RequireKey("load");
  PlaneInfo.clear();
  LevelInfo.clear();
  CoinInfo = 0;
  // Reset before the slots are read, because LoadSlot sets the marks again for those that fail.
  unreadable_.fill(false);
  warnedNotSaving_.fill(false);

  PlaneInfo =
      std::get<std::vector<PlaneDataStore>>(LoadSlot(SaveDataTypes::SavedData_Plane, std::vector<PlaneDataStore>{}));
  LevelInfo =
      std::get<std::vector<LevelDataStore>>(LoadSlot(SaveDataTypes::SavedData_Level, std::vector<LevelDataStore>{}));
  PlayerSettings = std::get<SettingsStore>(LoadSlot(SaveDataTypes::SavedData_Settings, SettingsStore::NewPlayer()));
  PlayerAnalytics = std::get<AnalyticsStore>(LoadSlot(SaveDataTypes::SavedData_Analytics, AnalyticsStore{}));
  SaveRecord coins = LoadSlot(SaveDataTypes::SavedData_Coins, std::monostate{});
  CoinInfo = std::holds_alternative<int32_t>(coins) ? std::get<int32_t>(coins) : 0;

  int roster = CurrentRosterSize();
  // A count of 0 means unknown here. Resizing to it would drop every record, and the next save
  // would store the loss.
  if (roster <= 0) {
    Log::Warning("No planes have been set! Cannot load plane data!");
  } else if (static_cast<int>(PlaneInfo.size()) != roster) {
    // Entries that exist keep everything they hold; new aircraft start unowned.
    PlaneInfo.resize(static_cast<size_t>(roster));
  }

  int levels = CurrentLevelCount();
  if (levels <= 0) {
    Log::Warning("No levels have been set! Cannot load level data!");
  } else if (static_cast<int>(LevelInfo.size()) != levels) {
    // Works both ways: with 10 levels, a list of 8 gains two default entries and a list of 12
    // loses its last two.
    LevelInfo.resize(static_cast<size_t>(levels));
  }
  // A stored 7 becomes 3 and a stored -1 becomes 0.
  for (LevelDataStore& l : LevelInfo) l.StarsUnlocked = std::clamp(l.StarsUnlocked, 0, 3);
}

// Each slot must return the alternative that ExpectedIndex names for it, or its text would be
// refused at the next load.
SaveRecord SaveDataManager::CurrentRecord(SaveDataTypes slot) const {
  switch (slot) {
    case SaveDataTypes::SavedData_Plane: return PlaneInfo;
    case SaveDataTypes::SavedData_Level: return LevelInfo;
    case SaveDataTypes::SavedData_Coins: return static_cast<int32_t>(CoinInfo);
    case SaveDataTypes::SavedData_Settings: return PlayerSettings;
    case SaveDataTypes::SavedData_Analytics: return PlayerAnalytics;
    default: return std::monostate{};
  }
}

// All texts are encoded before the transaction opens, so it spans only the store writes.
void SaveDataManager::SaveData() {
  if (!ready_) return;
  std::vector<std::pair<SaveDataTypes, std::string>> texts;
  for (SaveDataTypes slot : kSaveOrder) {
    if (unreadable_[static_cast<size_t>(slot)]) {
      WarnNotSaving(slot);
      continue;
    }
    std::string text = EncryptData(CurrentRecord(slot));
    // An empty text means the encoding failed. Skipping it keeps the old stored text, whereas
    // storing it would make the slot read as fresh.
    if (!text.empty()) texts.emplace_back(slot, std::move(text));
  }
  try {
    PreferenceStore& prefs = Prefs();
    PreferenceStore::Transaction t(prefs);
    for (const auto& [slot, text] : texts) SaveEncryptedString(slot, text);
    // Reached only when no write has thrown.
    t.Commit();
  } catch (const PreferenceStoreError& e) {
    Log::Error(std::string("Saving the preferences failed! Reason: ") + e.what());
    throw;
  }
}

bool SaveDataManager::SaveSingle(SaveDataTypes SelectedSave) {
  // The slot check has to precede the array access below.
  if (!ready_ || !IsSlot(SelectedSave)) return false;
  if (unreadable_[static_cast<size_t>(SelectedSave)]) {
    WarnNotSaving(SelectedSave);
    return false;
  }
  std::string text = EncryptData(CurrentRecord(SelectedSave));
  if (text.empty()) return false;
  try {
    SaveEncryptedString(SelectedSave, text);
  } catch (const PreferenceStoreError& e) {
    Log::Error(std::string("Saving the preferences failed! Reason: ") + e.what());
    // Unlike SaveData, a store failure does not reach the caller as an exception.
    return false;
  }
  return true;
}

void SaveDataManager::DeleteSaveData() {
  PreferenceStore& prefs = Prefs();
  try {
    // One transaction: a kill halfway leaves the old saves, not an empty store.
    PreferenceStore::Transaction t(prefs);
    prefs.DeleteAll();
    // Needs the keys gone first: each slot then reads as empty and takes its default, and the
    // cleared marks let SaveData write all five. SaveData opens its own transaction inside this
    // one, so the store has to accept nesting.
    LoadData();
    SaveData();
    t.Commit();
  } catch (const PreferenceStoreError& e) {
    Log::Error(std::string("Deleting the preferences failed! Reason: ") + e.what());
    throw;
  }
}

// Failures at any stage end as an empty string, which SaveData and SaveSingle take as nothing to
// write.
std::string SaveDataManager::EncryptData(const SaveRecord& SessionData) {
  std::vector<uint8_t> buffer;
  try {
    if (EncryptionKey.empty()) throw SaveDataError("the encryption key is not set");
    buffer = NrbfWriter::SerializeToBuffer(SessionData);
  } catch (const std::exception& e) {
    Log::Error(std::string("Save data serialization failed! Reason: ") + e.what());
    return {};
  }
  std::string base64;
  try {
    base64 = SaveCodec::Base64Encode(buffer);
  } catch (const std::exception& e) {
    Log::Error(std::string("Current inventory is corrupted! It was not possible to convert the inventory to "
                           "Base64 format! ") +
               e.what());
    return {};
  }
  if (base64.empty()) return {};
  try {
    // Base64 is plain ASCII, so each character widens to one 16-bit unit, the form Scramble works
    // on.
    std::u16string units(base64.begin(), base64.end());
    // The step depends on length and limit: 1200 units at a limit of 500 give a step of 2, so 600
    // units change. Loading must use the same limit and key to undo it.
    SaveCodec::Scramble(units, EncryptionKey, IterationLimit);
    return SaveCodec::UrlEscape(SaveCodec::Utf16ToUtf8(units));
  } catch (const std::exception& e) {
    Log::Error(std::string("Save data serialization failed! Reason: ") + e.what());
    return {};
  }
}

SaveRecord SaveDataManager::DecryptString(std::string_view LoadedRawData, const SaveRecord& DefaultReturnVal) {
  return Decrypt(LoadedRawData, DefaultReturnVal, "");
}

// Runs the stages of EncryptData backwards. Scramble keeps the length, so the second pass hits the
// same positions and restores the Base64 text.
SaveRecord SaveDataManager::Decrypt(std::string_view LoadedRawData, const SaveRecord& DefaultReturnVal,
                                    std::string_view slotName) {
  try {
    std::u16string units = SaveCodec::Utf8ToUtf16(SaveCodec::UrlUnescape(LoadedRawData));
    if (EncryptionKey.empty()) throw SaveDataError("the encryption key is not set");
    SaveCodec::Scramble(units, EncryptionKey, IterationLimit);
    // A key that was never stored arrives as empty text and is no error.
    if (units.empty()) return DefaultReturnVal;
    std::vector<uint8_t> bytes = SaveCodec::Base64Decode(units);
    return NrbfReader::Deserialize(bytes);
  } catch (const std::exception& e) {
    const std::string why = slotName.empty() ? std::string(e.what()) : std::string(slotName) + ": " + e.what();
    Log::Error("Load data serialization failed! Reason: " + why);
    // Failures of every stage leave as one type, the one LoadSlot catches.
    throw SaveDataError(why);
  }
}

void SaveDataManager::SaveEncryptedString(SaveDataTypes KeyName, std::string_view Data) {
  // Repeats the checks of the save methods because this one can also be called directly.
  if (!ready_ || IsSlotUnreadable(KeyName)) return;
  std::string_view key = SaveDataKeyName(KeyName);
  if (key.empty()) return;
  Prefs().SetString(key, Data);
}

}  // namespace tv
