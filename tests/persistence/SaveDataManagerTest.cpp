/*
 * Checks how SaveDataManager moves five records between memory and a preference store as encrypted
 * text, and what it does when that fails. The restart tests share a pattern: one manager changes
 * its public fields and saves, then a second manager on the same store calls Init and must see the
 * same values. Init has to run before a save takes effect. A slot that cannot be decoded falls
 * back to its default alone, while a failing store or a missing key makes Init throw. The last
 * tests cover the single Instance and the form of the key.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PersistenceTestSupport.h"
#include "persistence/NrbfWriter.h"
#include "persistence/SaveDataManager.h"
#include "persistence/SaveSettings.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"

using namespace tv;

namespace {

// The order is relied on: goodTexts in the unreadable-slot test is filled and put back by index
// into this array.
constexpr SaveDataTypes kSlots[] = {SaveDataTypes::SavedData_Plane, SaveDataTypes::SavedData_Level,
                                    SaveDataTypes::SavedData_Coins, SaveDataTypes::SavedData_Settings,
                                    SaveDataTypes::SavedData_Analytics};

// A store whose reads or writes can be made to fail, like a broken disk.
class FlakyStore : public MemoryPreferenceStore {
 public:
  bool FailReads = false;
  int FailWriteAfter = -1;  // writes allowed before the next one fails; -1 = never
  std::string GetString(std::string_view key) override {
    if (FailReads) throw PreferenceStoreError("disk I/O error");
    return MemoryPreferenceStore::GetString(key);
  }
  void SetString(std::string_view key, std::string_view value) override {
    // The test for zero comes before the countdown, so a value of 2 lets two writes through and
    // the third throws. The counter then stays at 0 and later writes fail too, until a test sets
    // it back to -1.
    if (FailWriteAfter == 0) throw PreferenceStoreError("database or disk is full");
    if (FailWriteAfter > 0) --FailWriteAfter;
    MemoryPreferenceStore::SetString(key, value);
  }
};

class SaveStore : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  void TearDown() override { Log::SetEcho(true); }

  // A manager on the test's store, with the shipped key and the full roster and catalogue.
  std::unique_ptr<SaveDataManager> Make(int roster = 12, int levels = 45) {
    auto m = std::make_unique<SaveDataManager>();
    // The manager keeps using this store after Make returns, so it must not outlive the fixture.
    // Managers are locals of the test bodies, which end first.
    m->Store = &store_;
    m->EncryptionKey = key_;
    // Captured by value, because the lambdas are called after the parameters of Make are gone.
    m->RosterSize = [roster] { return roster; };
    m->LevelCount = [levels] { return levels; };
    return m;
  }

  std::string Text(SaveDataTypes slot) { return store_.GetString(SaveDataKeyName(slot)); }

  FlakyStore store_;
  // Read anew for each test, as the fixture is built per test. A settings file that fails to load
  // throws here, before the test body runs.
  std::u16string key_ = test::GameKey();
};

TEST_F(SaveStore, FreshInstallGetsDefaultsAndWritesEverySlot) {
  auto m = Make();
  Log::Capture cap;
  // Init alone fills the store without a SaveData call, and tests below rely on this when they
  // create a save with Init only.
  m->Init();
  EXPECT_TRUE(m->Ready());
  ASSERT_EQ(m->PlaneInfo.size(), 12u);
  ASSERT_EQ(m->LevelInfo.size(), 45u);
  for (const auto& p : m->PlaneInfo) EXPECT_EQ(p, PlaneDataStore{});
  for (const auto& l : m->LevelInfo) EXPECT_EQ(l, LevelDataStore{});
  EXPECT_EQ(m->CoinInfo, 0);
  EXPECT_EQ(m->PlayerSettings, SettingsStore::NewPlayer());
  EXPECT_EQ(m->PlayerSettings.QualityLevel, QualityLevels::High);
  EXPECT_EQ(m->PlayerSettings.ControlMethod, ControlModes::Accelerometer);
  EXPECT_EQ(m->PlayerSettings.DifficultyLevel, DifficultyLevels::Normal);
  EXPECT_FALSE(m->PlayerSettings.BatterySaveEnabled);
  EXPECT_EQ(m->PlayerAnalytics.FirstFreeFlight, -1);
  EXPECT_FALSE(m->HasUnreadableSlots());
  EXPECT_EQ(store_.Keys(), (std::vector<std::string>{"SavedData_Analytics", "SavedData_Coins", "SavedData_Level",
                                                     "SavedData_Plane", "SavedData_Settings"}));
  for (SaveDataTypes slot : kSlots) {
    std::string t = Text(slot);
    EXPECT_FALSE(t.empty());
    // The escaped text is printable ASCII without spaces.
    for (char c : t) EXPECT_TRUE(c > 32 && c < 127) << int(c);
  }
  EXPECT_FALSE(cap.Contains(LogType::Error, ""));
}

TEST_F(SaveStore, RecordsSurviveARestart) {
  auto m = Make();
  m->Init();
  m->PlaneInfo[3] = PlaneDataStore(true);
  m->PlaneInfo[3].DiscountEndTimestamp = 1893456000;
  m->PlaneInfo[3].DiscountPercentage = 30;
  m->LevelInfo[44] = LevelDataStore(true, 9, 2, 3, 321.5f, 750);
  m->CoinInfo = 98765;
  m->PlayerSettings.DifficultyLevel = DifficultyLevels::Hard;
  m->PlayerSettings.SoundMusicVolume = 0.3f;
  m->PlayerAnalytics.TotalPlayTime = 3600.25;
  m->PlayerAnalytics.TotalLaunches = 4;
  m->SaveData();

  auto again = Make();
  again->Init();
  EXPECT_EQ(again->PlaneInfo, m->PlaneInfo);
  EXPECT_EQ(again->LevelInfo, m->LevelInfo);
  EXPECT_EQ(again->CoinInfo, 98765);
  EXPECT_EQ(again->PlayerSettings, m->PlayerSettings);
  EXPECT_EQ(again->PlayerAnalytics, m->PlayerAnalytics);
}

TEST_F(SaveStore, SavingSingleSlotsWritesOnlyThatSlot) {
  auto m = Make();
  m->Init();
  std::string coins = Text(SaveDataTypes::SavedData_Coins);
  m->CoinInfo = 5;
  m->PlayerAnalytics.TotalLaunches = 1;
  // Two fields changed in memory, but only the analytics text may change in the store. The coin
  // balance of 5 is lost at the restart below, which reads 0.
  EXPECT_TRUE(m->SaveSingle(SaveDataTypes::SavedData_Analytics));
  EXPECT_EQ(Text(SaveDataTypes::SavedData_Coins), coins);
  EXPECT_FALSE(m->SaveSingle(SaveDataTypes::SecurityToken));
  EXPECT_FALSE(m->SaveSingle(SaveDataTypes::VersionNumber));
  EXPECT_FALSE(m->SaveSingle(static_cast<SaveDataTypes>(5)));
  EXPECT_FALSE(store_.HasKey("SecurityToken"));
  auto again = Make();
  again->Init();
  EXPECT_EQ(again->PlayerAnalytics.TotalLaunches, 1);
  EXPECT_EQ(again->CoinInfo, 0);
}

TEST_F(SaveStore, NothingIsWrittenBeforeInit) {
  auto m = Make();
  m->CoinInfo = 10;
  EXPECT_FALSE(m->SaveSingle(SaveDataTypes::SavedData_Coins));
  // Before Init the fields do not reflect the store, so a save would replace real progress with
  // blanks. The empty store at the end is the proof for this call and the next.
  m->SaveData();
  m->SaveEncryptedString(SaveDataTypes::SavedData_Coins, "x");
  EXPECT_TRUE(store_.Keys().empty());
}

// Saved lists keep every field of the entries that still exist when the roster or catalogue changes.
TEST_F(SaveStore, ChangedRosterOrCatalogueKeepsEveryFieldOfExistingEntries) {
  struct Case {
    int SavedPlanes, Roster, SavedLevels, Levels;
  };
  for (Case c : {Case{11, 12, 44, 45}, Case{13, 12, 46, 45}, Case{0, 12, 0, 45}}) {
    SCOPED_TRACE(std::to_string(c.SavedPlanes) + " -> " + std::to_string(c.Roster));
    // Without this, the first manager of the next case would load the lists saved by the case
    // before.
    store_.DeleteAll();
    auto before = Make(c.SavedPlanes, c.SavedLevels);
    before->Init();
    for (int i = 0; i < c.SavedPlanes; ++i) {
      PlaneDataStore& p = before->PlaneInfo[i];
      p.IsOwned = true;
      p.HasCompletedTraining = true;
      p.DiscountThisSessionOnly = i % 2 == 0;
      p.DiscountEndTimestamp = 2000000000LL + i;
      p.DiscountPercentage = 10 + i;
    }
    for (int i = 0; i < c.SavedLevels; ++i)
      before->LevelInfo[i] = LevelDataStore(true, i + 1, i + 2, i % 4, i + 0.5f, i * 10);
    before->SaveData();

    auto after = Make(c.Roster, c.Levels);
    after->Init();
    // Sizes follow the new roster and catalogue. Going from 13 planes to 12 drops the last saved
    // one, and going from 11 to 12 gives index 11 the default.
    ASSERT_EQ(after->PlaneInfo.size(), size_t(c.Roster));
    ASSERT_EQ(after->LevelInfo.size(), size_t(c.Levels));
    for (int i = 0; i < c.Roster; ++i)
      EXPECT_EQ(after->PlaneInfo[i], i < c.SavedPlanes ? before->PlaneInfo[i] : PlaneDataStore{}) << i;
    for (int i = 0; i < c.Levels; ++i)
      EXPECT_EQ(after->LevelInfo[i], i < c.SavedLevels ? before->LevelInfo[i] : LevelDataStore{}) << i;
  }
}

TEST_F(SaveStore, EmptyRosterOrCatalogueIsReportedAndTheListsLeftAsLoaded) {
  auto before = Make(3, 2);
  before->Init();
  // A size of zero is reported as an error and not used to trim: the 3 planes and 2 levels saved
  // above stay in memory.
  auto m = Make(0, 0);
  Log::Capture cap;
  m->Init();
  EXPECT_TRUE(cap.Contains("No planes have been set! Cannot load plane data!"));
  EXPECT_TRUE(cap.Contains("No levels have been set! Cannot load level data!"));
  EXPECT_EQ(m->PlaneInfo.size(), 3u);
  EXPECT_EQ(m->LevelInfo.size(), 2u);
}

TEST_F(SaveStore, StarsAreClampedOnLoad) {
  auto m = Make(1, 4);
  m->Init();
  // One value above the range, one below and one on its upper edge: after the reload 7 becomes 3,
  // -2 becomes 0 and 3 stays.
  m->LevelInfo[0].StarsUnlocked = 7;
  m->LevelInfo[1].StarsUnlocked = -2;
  m->LevelInfo[2].StarsUnlocked = 3;
  m->SaveData();
  auto again = Make(1, 4);
  again->Init();
  EXPECT_EQ(again->LevelInfo[0].StarsUnlocked, 3);
  EXPECT_EQ(again->LevelInfo[1].StarsUnlocked, 0);
  EXPECT_EQ(again->LevelInfo[2].StarsUnlocked, 3);
}

// A slot that cannot be decoded: the others load, the slot runs on its default, its stored
// text is kept, and clearing the saved data starts over.
TEST_F(SaveStore, AnUnreadableSlotFallsBackAloneAndIsNeverOverwritten) {
  auto writer = Make();
  writer->Init();
  // These four slots get values unlike their defaults, so the checks below can tell a loaded slot
  // from one that fell back.
  writer->CoinInfo = 77;
  writer->PlaneInfo[0].IsOwned = true;
  writer->PlayerSettings.LevelSelectPageID = 4;
  writer->PlayerAnalytics.TotalLaunches = 9;
  writer->SaveData();
  const std::string settingsText = Text(SaveDataTypes::SavedData_Settings);

  // A valid save of the wrong record: the scrambled stream of a coin balance.
  auto wrongType = [&] {
    auto m = Make();
    return m->EncryptData(SaveRecord(int32_t{3}));
  };
  // Valid Base64 of a stream cut short.
  auto truncated = [&] {
    std::string t = settingsText;
    auto m = Make();
    // EncryptData gives no chance to cut the stream, so the steps are done by hand. The cut comes
    // before Base64, so unescaping, unscrambling and Base64 decoding succeed and the failure
    // arises when the stream is read.
    auto levels = NrbfWriter::Serialize(std::vector<LevelDataStore>(45));
    levels.resize(levels.size() / 2);
    std::string b64 = SaveCodec::Base64Encode(levels);
    std::u16string units(b64.begin(), b64.end());
    SaveCodec::Scramble(units, key_);
    return SaveCodec::UrlEscape(SaveCodec::Utf16ToUtf8(units));
  };
  struct Case {
    const char* Name;
    SaveDataTypes Slot;
    std::string Text;
    bool AsInteger = false;  // the row holds an integer, which reads as no text
  };
  // Together the cases fail at different stages: the type of the row, the escapes, UTF-8, Base64,
  // the stream and the type of the record found. The four "%00" work because zero XOR a key unit
  // is that unit, so the slot unscrambles to the first four units of the key.
  const Case cases[] = {
      {"an integer under the analytics key", SaveDataTypes::SavedData_Analytics, "", true},
      {"an integer under the coin key", SaveDataTypes::SavedData_Coins, "", true},
      {"plain garbage in the level slot", SaveDataTypes::SavedData_Level, "this is not a save at all"},
      {"malformed escape", SaveDataTypes::SavedData_Level, "abc%4"},
      {"invalid UTF-8", SaveDataTypes::SavedData_Plane, "%ff%fe%fd"},
      // 'p' XOR the key's first unit is '!', which Base64 does not know.
      {"not Base64 after unscrambling", SaveDataTypes::SavedData_Analytics, "pppp"},
      {"unscrambles to bytes that are not a stream", SaveDataTypes::SavedData_Analytics, "%00%00%00%00"},
      {"stream cut short", SaveDataTypes::SavedData_Level, truncated()},
      {"unparsable coins", SaveDataTypes::SavedData_Coins, "12abc"},
      {"another record in the coin slot", SaveDataTypes::SavedData_Coins, settingsText},
      {"coins in the settings slot", SaveDataTypes::SavedData_Settings, wrongType()},
  };
  const std::string goodTexts[5] = {Text(kSlots[0]), Text(kSlots[1]), Text(kSlots[2]), Text(kSlots[3]),
                                    Text(kSlots[4])};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case before ended with cleared data and fresh defaults, so the good texts go back into
    // all five slots before one is spoiled.
    for (int i = 0; i < 5; ++i) store_.SetString(SaveDataKeyName(kSlots[i]), goodTexts[i]);
    const std::string key(SaveDataKeyName(c.Slot));
    if (c.AsInteger)
      store_.SetInt(key, 3);
    else
      store_.SetString(key, c.Text);
    store_.SetString("OtherPartsKey", "kept until cleared");
    // An integer row reads as empty text, so it is compared through GetInt: an untouched one gives
    // "3" and a vanished one "-1".
    auto stored = [&] { return c.AsInteger ? std::to_string(store_.GetInt(key, -1)) : Text(c.Slot); };
    const std::string before = stored();

    auto m = Make();
    Log::Capture cap;
    m->Init();
    EXPECT_TRUE(cap.Contains(LogType::Error, "Load data serialization failed! Reason: " + key + ": ") ||
                cap.Contains(LogType::Error, "Load data serialization failed! Reason: " + key + " holds"));
    EXPECT_TRUE(m->HasUnreadableSlots());
    for (SaveDataTypes s : kSlots) EXPECT_EQ(m->IsSlotUnreadable(s), s == c.Slot);
    // The slot's default in memory, the other slots as saved.
    EXPECT_EQ(m->CoinInfo, c.Slot == SaveDataTypes::SavedData_Coins ? 0 : 77);
    EXPECT_EQ(m->PlaneInfo[0].IsOwned, c.Slot != SaveDataTypes::SavedData_Plane);
    EXPECT_EQ(m->PlaneInfo.size(), 12u);
    EXPECT_EQ(m->LevelInfo.size(), 45u);
    EXPECT_EQ(m->PlayerSettings.LevelSelectPageID, c.Slot == SaveDataTypes::SavedData_Settings ? 0 : 4);
    EXPECT_EQ(m->PlayerAnalytics.TotalLaunches, c.Slot == SaveDataTypes::SavedData_Analytics ? 0 : 9);

    // Neither Init, nor SaveData, nor SaveSingle touches the unreadable text, and saying so
    // once is enough however often the game saves.
    for (int i = 0; i < 5; ++i) {
      m->SaveData();
      EXPECT_FALSE(m->SaveSingle(c.Slot));
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(store_.HasString(key), !c.AsInteger);
    int notSaving = 0;
    // Adds 1 for each matching entry. The loop above makes ten attempts, five through SaveData and
    // five through SaveSingle, yet exactly one message is expected.
    for (const LogEntry& e : cap.Entries()) notSaving += e.Message.find("Not saving " + key) != std::string::npos;
    EXPECT_EQ(notSaving, 1);

    // Deleting clears the flags of the running manager too. The fresh one then starts from an
    // empty store and sees defaults, as on a first install.
    m->DeleteSaveData();
    EXPECT_FALSE(m->HasUnreadableSlots());
    EXPECT_FALSE(store_.HasKey("OtherPartsKey"));
    auto fresh = Make();
    fresh->Init();
    EXPECT_FALSE(fresh->HasUnreadableSlots());
    EXPECT_EQ(fresh->CoinInfo, 0);
    EXPECT_FALSE(fresh->PlaneInfo[0].IsOwned);
    EXPECT_EQ(fresh->PlayerSettings, SettingsStore::NewPlayer());
    EXPECT_EQ(fresh->PlayerAnalytics, AnalyticsStore{});
  }
}

TEST_F(SaveStore, EncryptAndDecryptRoundTripAndAnEmptyTextGivesTheDefault) {
  auto m = Make();
  SettingsStore s;
  s.LevelSelectPageID = 3;
  std::string text = m->EncryptData(s);
  ASSERT_FALSE(text.empty());
  // The fallback passed here holds no record, so an equal result can only come from the text
  // itself.
  EXPECT_EQ(m->DecryptString(text, std::monostate{}), SaveRecord(s));
  EXPECT_EQ(m->DecryptString("", AnalyticsStore{}), SaveRecord(AnalyticsStore{}));
  EXPECT_EQ(m->DecryptString("", std::monostate{}), SaveRecord(std::monostate{}));
  // Another key cannot read it.
  m->EncryptionKey = u"ABCDEFGHIJKLMN";
  Log::Capture cap;
  EXPECT_THROW(m->DecryptString(text, std::monostate{}), SaveDataError);
  EXPECT_TRUE(cap.Contains(LogType::Error, "Load data serialization failed! Reason: "));
}

TEST_F(SaveStore, WithoutAKeyNothingIsReadOrWritten) {
  auto m = Make();
  m->EncryptionKey.clear();
  Log::Capture cap;
  // Init throws for a missing key, whereas EncryptData logs and returns an empty text, so its
  // callers have to check for that.
  EXPECT_THROW(m->Init(), SaveDataError);
  EXPECT_TRUE(cap.Contains(LogType::Error, "encryption key is not set"));
  EXPECT_EQ(m->EncryptData(int32_t{1}), "");
  EXPECT_TRUE(cap.Contains(LogType::Error, "Save data serialization failed! Reason: "));
  EXPECT_TRUE(store_.Keys().empty());
}

TEST_F(SaveStore, EncryptDataOfNoObjectFailsWithTheSerialisationMessage) {
  auto m = Make();
  Log::Capture cap;
  EXPECT_EQ(m->EncryptData(std::monostate{}), "");
  EXPECT_TRUE(cap.Contains(LogType::Error, "Save data serialization failed! Reason: "));
}

TEST_F(SaveStore, StoreFailuresAreLoggedAndPassedOn) {
  auto m = Make();
  m->Init();
  const std::string coinsBefore = Text(SaveDataTypes::SavedData_Coins);
  m->CoinInfo = 1000;
  m->PlayerAnalytics.TotalLaunches = 3;

  {
    // The third of five writes fails: the transaction leaves all five as they were.
    Log::Capture cap;
    store_.FailWriteAfter = 2;
    EXPECT_THROW(m->SaveData(), PreferenceStoreError);
    EXPECT_TRUE(cap.Contains(LogType::Error, "Saving the preferences failed! Reason: database or disk is full"));
    store_.FailWriteAfter = -1;
    EXPECT_EQ(Text(SaveDataTypes::SavedData_Coins), coinsBefore);
    // Encrypting the same record with the same key gives the same text, so the stored text can be
    // compared with one made anew from twelve default planes.
    EXPECT_EQ(Text(SaveDataTypes::SavedData_Plane), Make()->EncryptData(std::vector<PlaneDataStore>(12)));
  }
  {
    Log::Capture cap;
    store_.FailWriteAfter = 0;
    // For a single slot the store's exception is turned into a false result, unlike in SaveData,
    // which lets it through.
    EXPECT_FALSE(m->SaveSingle(SaveDataTypes::SavedData_Coins));
    EXPECT_TRUE(cap.Contains(LogType::Error, "Saving the preferences failed! Reason: "));
    store_.FailWriteAfter = -1;
  }
  {
    Log::Capture cap;
    store_.FailReads = true;
    auto other = Make();
    // A broken read must not be taken for an empty store, or Init would carry on with defaults and
    // write them over the real save.
    EXPECT_THROW(other->Init(), PreferenceStoreError);
    EXPECT_TRUE(cap.Contains(LogType::Error, "Loading the preferences failed! Reason: disk I/O error"));
    store_.FailReads = false;
  }
}

TEST_F(SaveStore, TheKeyNeverReachesTheLog) {
  Log::Capture cap;
  auto m = Make();
  m->Init();
  store_.SetString("SavedData_Level", "garbage");
  m->LoadData();
  m->EncryptionKey.clear();
  m->EncryptData(int32_t{1});
  std::string keyUtf8 = SaveCodec::Utf16ToUtf8(key_);
  for (const LogEntry& e : cap.Entries()) {
    EXPECT_EQ(e.Message.find(keyUtf8), std::string::npos) << e.Message;
    // A message showing only the first six bytes of the key counts as a leak too.
    EXPECT_EQ(e.Message.find(keyUtf8.substr(0, 6)), std::string::npos) << e.Message;
  }
}

TEST(SaveDataManagerInstance, TheFirstInstanceStays) {
  Log::SetEcho(false);
  {
    // The inner scope destroys the scene and its components before Instance is checked for null.
    // Until then the second component exists as well, but does not replace the first.
    Scene scene;
    GameObject* obj = scene.CreateObject("SaveData");
    auto* first = obj->AddComponent<SaveDataManager>();
    EXPECT_EQ(SaveDataManager::Instance, first);
    EXPECT_FALSE(first->Ready());
    Log::Capture cap;
    auto* second = scene.CreateObject("Duplicate")->AddComponent<SaveDataManager>();
    EXPECT_TRUE(cap.Contains(LogType::Error, "Tried to create multiple SaveDataManager instances!"));
    EXPECT_EQ(SaveDataManager::Instance, first);
    EXPECT_NE(second, first);
  }
  EXPECT_EQ(SaveDataManager::Instance, nullptr);
  Log::SetEcho(true);
}

TEST(SaveSettingsFile, TheShippedKeyHasTheRequiredForm) {
  std::u16string key = test::GameKey();
  ASSERT_EQ(key.size(), 14u);
  int high = 0;
  for (char16_t c : key) {
    // Printable ASCII or the upper part of Latin-1; 0x7F to 0x9F are control characters and left
    // out. Exactly one unit has to lie above 0x7F.
    EXPECT_TRUE((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF));
    high += c > 0x7F;
  }
  EXPECT_EQ(high, 1);
}

TEST(SaveSettingsFile, AKeyOfAnotherFormIsRefusedWithoutShowingIt) {
  // In order: too few units, a character outside Latin-1, a control character, and bytes that are
  // not valid UTF-8. The middle two have the right length of 14 units, so they fail on content
  // alone.
  for (const char* bad : {"short", "ABCDEFGHIJKLM\xe4\xb8\xad", "ABCDEFGHIJKLM\x01", "ABCDEFGHIJKLMN\xff"}) {
    try {
      SaveSettings::FromKeyText(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos) << "the key's value is never shown";
    }
  }
  // The accented letter takes two bytes in UTF-8, so these 15 bytes make 14 units; the length rule
  // counts units.
  EXPECT_EQ(SaveSettings::FromKeyText("Qm7&Hx2@Lw\xc3\xa5p#9").EncryptionKey.size(), 14u);
}

}  // namespace
