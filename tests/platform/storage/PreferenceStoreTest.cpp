/*
 * Runs the memory and SQLite preference stores through the same value and transaction checks, then
 * tests what only a file brings: reopening, locking and rows of an unknown kind. The
 * OpenPreferenceStore tests damage or block the file or its folder and check that the game gets a
 * memory store, with a reason and log lines naming the cause. Files live in a TempDir, which is
 * deleted when its scope ends, so stores declared after it close first. The last tests cover the
 * installed store and the default folder, both process-wide state.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/SqlitePreferenceStore.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path Path;
  TempDir() {
    // mkdtemp writes the unique name over the X characters in place, so it needs a writable string
    // and not a temporary or a literal.
    std::string tmpl = (fs::temp_directory_path() / "tv_storage_XXXXXX").string();
    Path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(Path, ec);
  }
};

// Reads the raw bytes, so that a file can be compared before and after. A file that cannot be
// opened reads as empty.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both stores must behave alike; the SQLite one is reopened to show what reached the file.
struct StoreCase {
  const char* Name;
  std::function<std::unique_ptr<PreferenceStore>(const fs::path&)> Make;
};

class EveryStore : public ::testing::TestWithParam<StoreCase> {
 protected:
  // Declared before store_ because Make needs its path. Destruction goes the other way round, so
  // the store is closed before the folder is removed.
  TempDir dir_;
  std::unique_ptr<PreferenceStore> store_ = GetParam().Make(dir_.Path);
};

// The last argument names each run by its Name instead of a number, so a Name may hold only
// characters that are legal in a test name.
INSTANTIATE_TEST_SUITE_P(
    Stores, EveryStore,
    ::testing::Values(StoreCase{"Memory", [](const fs::path&) { return std::make_unique<MemoryPreferenceStore>(); }},
                      StoreCase{"Sqlite",
                                [](const fs::path& d) {
                                  return std::make_unique<SqlitePreferenceStore>(d / "preferences.sqlite");
                                }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_P(EveryStore, TextsAndIntegersByKey) {
  PreferenceStore& s = *store_;
  EXPECT_EQ(s.GetString("missing"), "");
  EXPECT_EQ(s.GetInt("missing", 7), 7);
  EXPECT_FALSE(s.HasKey("missing"));

  s.SetString("b", "hello");
  s.SetInt("a", -42);
  EXPECT_EQ(s.GetString("b"), "hello");
  EXPECT_EQ(s.GetInt("a", 0), -42);
  // A key keeps one kind: reading it as the other kind gives the "missing" answer.
  EXPECT_EQ(s.GetString("a"), "");
  EXPECT_EQ(s.GetInt("b", 5), 5);
  EXPECT_TRUE(s.HasKey("a"));
  EXPECT_TRUE(s.HasString("b"));
  EXPECT_FALSE(s.HasString("a"));
  EXPECT_FALSE(s.HasString("missing"));
  // Keys come back sorted, not in the order written: "b" was stored before "a".
  EXPECT_EQ(s.Keys(), (std::vector<std::string>{"a", "b"}));

  s.SetString("b", "replaced");
  EXPECT_EQ(s.GetString("b"), "replaced");
  s.DeleteKey("b");
  EXPECT_FALSE(s.HasKey("b"));
  s.DeleteKey("never-there");
  // An empty text is a stored value. GetString gives "" for it just as for a missing key, so only
  // HasKey and HasString tell the two apart.
  s.SetString("c", "");
  EXPECT_TRUE(s.HasKey("c"));
  EXPECT_TRUE(s.HasString("c"));
  s.DeleteAll();
  EXPECT_TRUE(s.Keys().empty());
  s.Flush();
}

TEST_P(EveryStore, ValuesAreKeptByteForByte) {
  // The explicit length carries the string past its zero byte; built from the bare literal it
  // would end after "a".
  std::string binary("a\0b%2f+\xff\xfe\x01", 9);
  std::string longText(300000, 'x');
  // Changes every seventh character, so that lost or shifted parts of the long text would show up
  // in the comparison.
  for (size_t i = 0; i < longText.size(); i += 7) longText[i] = static_cast<char>('A' + i % 26);
  store_->SetString("bin", binary);
  store_->SetString("long", longText);
  store_->SetString("\xe5\xad\x98 key", "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(store_->GetString("bin"), binary);
  EXPECT_EQ(store_->GetString("long"), longText);
  EXPECT_EQ(store_->GetString("\xe5\xad\x98 key"), "\xe4\xb8\xad\xe6\x96\x87");
}

TEST_P(EveryStore, TransactionsLandTogetherOrNotAtAll) {
  PreferenceStore& s = *store_;
  s.SetString("x", "old");
  {
    // Leaving the scope without Commit undoes everything since this line, including the delete and
    // the second write of the same key.
    PreferenceStore::Transaction t(s);
    s.SetString("x", "new");
    s.SetString("y", "new");
    s.DeleteKey("x");
    s.SetString("x", "newer");
  }  // not committed
  EXPECT_EQ(s.GetString("x"), "old");
  EXPECT_FALSE(s.HasKey("y"));

  {
    PreferenceStore::Transaction t(s);
    s.SetString("x", "new");
    {
      PreferenceStore::Transaction inner(s);
      s.SetString("y", "new");
      inner.Commit();
    }
    t.Commit();
  }
  EXPECT_EQ(s.GetString("x"), "new");
  EXPECT_EQ(s.GetString("y"), "new");

  // An inner transaction that gave up spoils the outer one.
  {
    PreferenceStore::Transaction t(s);
    s.SetString("x", "spoilt");
    { PreferenceStore::Transaction inner(s); }
    // The inner transaction above ended without Commit, so the outer one can no longer land and
    // its Commit throws. The write of "spoilt" is undone with it.
    EXPECT_THROW(t.Commit(), PreferenceStoreError);
  }
  EXPECT_EQ(s.GetString("x"), "new");

  {
    PreferenceStore::Transaction t(s);
    // Clearing the whole store is undone like any single write.
    s.DeleteAll();
  }
  EXPECT_EQ(s.Keys(), (std::vector<std::string>{"x", "y"}));
}

TEST(SqlitePreferenceStore, WritesSurviveReopening) {
  TempDir dir;
  fs::path file = dir.Path / "preferences.sqlite";
  {
    SqlitePreferenceStore s(file);
    s.SetString("SavedData_Coins", "abc");
    s.SetInt("Volume", 3);
    // Declared after s and so destroyed first: the open write is rolled back while the store is
    // still open, and the reopened file must not hold it.
    PreferenceStore::Transaction t(s);
    s.SetString("uncommitted", "1");
  }
  SqlitePreferenceStore s(file);
  EXPECT_EQ(s.GetString("SavedData_Coins"), "abc");
  EXPECT_EQ(s.GetInt("Volume", 0), 3);
  EXPECT_FALSE(s.HasKey("uncommitted"));
}

// Another process holding the file: writes fail with a reason instead of hanging or being lost silently.
TEST(SqlitePreferenceStore, ALockedFileIsAnErrorWithAReason) {
  TempDir dir;
  fs::path file = dir.Path / "preferences.sqlite";
  SqlitePreferenceStore holder(file);
  SqlitePreferenceStore other(file, 50);
  holder.SetString("k", "committed");
  // The pending write below keeps the file's write lock with holder until Commit, which is what
  // makes the other store's write fail.
  PreferenceStore::Transaction t(holder);
  holder.SetString("k", "pending");
  try {
    other.SetString("k", "blocked");
    ADD_FAILURE() << "the write went through";
  } catch (const PreferenceStoreError& e) {
    EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(other.GetString("k"), "committed");  // readers see the last commit meanwhile
  t.Commit();
  EXPECT_EQ(other.GetString("k"), "pending");
  // The commit freed the lock, so the other store can write now. Holder then reads the new value,
  // so neither store may answer from an outdated copy.
  other.SetString("k", "after");
  EXPECT_EQ(holder.GetString("k"), "after");
}

TEST(OpenPreferenceStore, CreatesTheFolderAndUsesTheFile) {
  TempDir dir;
  // Two folder levels are missing here, and opening has to create both.
  fs::path data = dir.Path / "nested" / "tervalis";
  {
    OpenedPreferenceStore opened = OpenPreferenceStore(data);
    ASSERT_FALSE(opened.IsFallback);
    EXPECT_EQ(opened.File, data / "preferences.sqlite");
    opened.Store->SetString("k", "v");
  }
  EXPECT_TRUE(fs::exists(data / "preferences.sqlite"));
  // The first store was closed at the end of its scope, so the value can only come from the file.
  OpenedPreferenceStore again = OpenPreferenceStore(data);
  EXPECT_EQ(again.Store->GetString("k"), "v");
}

// A file that cannot be used: the game runs from memory, says so, and never touches the file.
TEST(OpenPreferenceStore, UnusableFileFallsBackToMemoryAndIsLeftAlone) {
  struct Case {
    const char* Name;
    // Puts an unusable file at the given path before the store is opened.
    std::function<void(const fs::path& file)> Damage;
  };
  const Case cases[] = {
      {"not a database",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, 'G') << "garbage"; }},
      {"damaged pages",
       [](const fs::path& f) {
         {
           SqlitePreferenceStore s(f);
           // At least 100,000 bytes of text, enough to spread the table over many pages. The store
           // closes at the end of this scope, before the raw bytes are read and altered.
           for (int i = 0; i < 200; ++i) s.SetString("k" + std::to_string(i), std::string(500, 'v'));
         }
         std::string bytes = ReadAll(f);
         ASSERT_GT(bytes.size(), 12000u);
         // The first 4096 bytes, with SQLite's header, stay intact, so the file still looks like a
         // database. Only bytes 4104 to 8095 are overwritten, and the damage shows only when more
         // than the header is examined.
         for (size_t i = 4096 + 8; i < 4096 + 4000; ++i) bytes[i] = static_cast<char>(0xA5);
         std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    fs::path file = dir.Path / "preferences.sqlite";
    c.Damage(file);
    std::string before = ReadAll(file);
    // Keeps the expected errors out of the test output; the capture still receives them.
    Log::SetEcho(false);
    Log::Capture cap;
    OpenedPreferenceStore opened = OpenPreferenceStore(dir.Path);
    Log::SetEcho(true);
    ASSERT_TRUE(opened.IsFallback);
    EXPECT_TRUE(cap.Contains(LogType::Error, file.string()));
    EXPECT_TRUE(cap.Contains("in-memory"));
    opened.Store->SetString("SavedData_Coins", "x");
    EXPECT_EQ(opened.Store->GetString("SavedData_Coins"), "x");
    // Closing the store first means that anything written at closing time would show in the
    // comparison too.
    opened.Store.reset();
    EXPECT_EQ(ReadAll(file), before);
    // SQLite keeps its write-ahead log beside the database under this suffix, so none may be left
    // over from the failed attempt.
    EXPECT_FALSE(fs::exists(dir.Path / "preferences.sqlite-wal"));
  }
}

TEST(OpenPreferenceStore, FolderThatCannotBeCreatedFallsBack) {
  TempDir dir;
  // A regular file cannot have children, so creating the folder below it fails even for root.
  std::ofstream(dir.Path / "blocker") << "a file where the folder should be";
  Log::SetEcho(false);
  Log::Capture cap;
  OpenedPreferenceStore opened = OpenPreferenceStore(dir.Path / "blocker" / "tervalis");
  Log::SetEcho(true);
  EXPECT_TRUE(opened.IsFallback);
  EXPECT_TRUE(cap.Contains(LogType::Error, "blocker"));
  EXPECT_NE(opened.Reason.find("cannot create the data folder"), std::string::npos) << opened.Reason;
  // There is no file to speak of.
  EXPECT_TRUE(cap.Contains(LogType::Warning, "in-memory store"));
  EXPECT_FALSE(cap.Contains("The file above was left as it is"));
}

TEST(OpenPreferenceStore, FolderWhereTheFileShouldBeIsNamed) {
  TempDir dir;
  // A folder takes the file's name, so the data folder itself is fine and only opening the file
  // can fail.
  fs::create_directories(dir.Path / "preferences.sqlite");
  Log::SetEcho(false);
  Log::Capture cap;
  OpenedPreferenceStore opened = OpenPreferenceStore(dir.Path);
  Log::SetEcho(true);
  EXPECT_TRUE(opened.IsFallback);
  EXPECT_EQ(opened.Reason, "cannot open: it is a folder, not a file");
  EXPECT_TRUE(cap.Contains("The file above was left as it is"));
  // Off() has a value after this fallback and carries the path of the file that could not be used;
  // the assertion guards the access below.
  ASSERT_TRUE(opened.Off().has_value());
  EXPECT_EQ(opened.Off()->File, dir.Path / "preferences.sqlite");
}

// Permissions do not bind root, so the opening runs as "nobody" then.
TEST(OpenPreferenceStore, ReadOnlyFileOrFolderIsNamed) {
  // Makes the death test start the test program afresh for its child instead of only forking,
  // which matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* Name;
    fs::perms Folder, File;
    // A regular expression searched for in what the child prints to stderr, which is the
    // fallback's Reason.
    const char* Says;
  };
  const fs::perms all = fs::perms::all,
                  readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // Without the execute bits the file inside could not be reached at all. With them it can be, and
  // only creating entries in the folder is denied.
  const fs::perms folderReadOnly = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const Case cases[] = {
      {"read-only file", all, readOnly, "the file .*preferences.sqlite is read-only"},
      {"read-only folder", folderReadOnly, all, "the folder .* is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    fs::path file = dir.Path / "preferences.sqlite";
    // The temporary store is closed at the end of this statement, before the permissions change.
    SqlitePreferenceStore(file).SetString("SavedData_Coins", "kept");
    fs::permissions(file, c.File);
    fs::permissions(dir.Path, c.Folder);
    // Runs in a child process, so giving up root there leaves this process unchanged. The child
    // exits with 0 on a fallback, 1 if the store opened normally and 3 if it could not switch
    // user; only 0 passes.
    EXPECT_EXIT(
        {
          if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
          Log::SetEcho(false);
          OpenedPreferenceStore opened = OpenPreferenceStore(dir.Path);
          std::fprintf(stderr, "%s\n", opened.Reason.c_str());
          std::fflush(stderr);
          _exit(opened.IsFallback ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), c.Says);
    // Gives back write access to the folder, which reopening the store and deleting the TempDir
    // may need.
    fs::permissions(dir.Path, all);
    EXPECT_EQ(SqlitePreferenceStore(file).GetString("SavedData_Coins"), "kept");
  }
}

TEST(SqlitePreferenceStore, RowOfAKindItNeverWritesIsThereButHoldsNoText) {
  TempDir dir;
  fs::path file = dir.Path / "preferences.sqlite";
  SqlitePreferenceStore(file).SetString("k", "v");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Goes past the store to plant a kind it does not know. There is no WHERE clause, but "k" is
    // the only row.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE preferences SET kind = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  SqlitePreferenceStore s(file);
  EXPECT_TRUE(s.HasKey("k"));
  EXPECT_FALSE(s.HasString("k"));
  EXPECT_EQ(s.GetString("k"), "");
}

TEST(Preferences, CurrentIsMemoryUntilInstalled) {
  PreferenceStore& before = Preferences::Current();
  EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(&before), nullptr);
  auto mine = std::make_unique<MemoryPreferenceStore>();
  PreferenceStore* raw = mine.get();
  Preferences::Install(std::move(mine));
  EXPECT_EQ(&Preferences::Current(), raw);
  // Installing null brings back the very same built-in store, checked by address, so a reference
  // taken before the first Install stays good.
  Preferences::Install(nullptr);
  EXPECT_EQ(&Preferences::Current(), &before);
}

TEST(DefaultDataDirectory, FollowsXdgThenHome) {
  // Copied into strings because the pointers from getenv may become invalid once setenv is called.
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(DefaultDataDirectory(), fs::path("/x/data/tervalis"));
  // A relative XDG path does not count, so the result falls back to .local/share under HOME, just
  // as when the variable is unset.
  setenv("XDG_DATA_HOME", "relative/dir", 1);
  EXPECT_EQ(DefaultDataDirectory(), fs::path("/h/.local/share/tervalis"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultDataDirectory(), fs::path("/h/.local/share/tervalis"));
  if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
