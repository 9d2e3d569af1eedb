/*
 * Stores text and integer preferences as rows of one SQLite table, one row per key. The
 * constructor opens the file, checks it without writing, and only then switches on the journal and
 * creates the table. Each accessor prepares its own Statement, binds, steps and finalizes it on
 * scope exit, so no statement outlives a call. Failures surface as PreferenceStoreError, with the
 * text worked out by Reason from the connection's latest error.
 */
#include "platform/storage/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <charconv>

namespace tv {

namespace {

// kind: 0 = text, 1 = integer (kept as decimal text).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value BLOB NOT NULL) WITHOUT ROWID";

// Which file a message is about: "preferences file <path>" and the path itself.
struct Site {
  std::string Name;
  std::filesystem::path File;
};

// SQLite says "attempt to write a readonly database" (or cannot open) whether the file or its
// folder, where the journal files go, is the one that cannot be written: say which.
std::string Reason(sqlite3* db, const std::filesystem::path& file, std::string message) {
  // A null db means the caller already knows the file is read-only. The mask reduces an extended
  // code to its primary one: SQLITE_READONLY_DIRECTORY, 1544, becomes 8, SQLITE_READONLY.
  const int code = db ? (sqlite3_extended_errcode(db) & 0xff) : SQLITE_READONLY;
  if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_PERM) return message;
  // A bare file name has no parent path; its folder is the current one.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // Existence is tested first because W_OK also fails for a missing file, which would then be
  // called read-only.
  if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0)
    return "the file " + file.string() + " is read-only (" + message + ")";
  if (::access(folder.c_str(), W_OK) != 0) return "the folder " + folder.string() + " is read-only (" + message + ")";
  return message;
}

// Owns one prepared statement. Copying is off because two owners would finalize it twice, and the
// Site is held by reference, so it must outlive the statement.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, const Site& where) : db_(db), where_(where) {
    // A throw here skips the destructor, but nothing leaks: SQLite leaves stmt_ null when
    // preparing fails.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail("prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void BindText(int i, std::string_view v) {
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not
    // live until Step.
    if (sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail("bind");
  }
  void BindBlob(int i, std::string_view v) {
    // A zero-length blob still needs a non-null pointer, or SQLite stores NULL.
    static const char empty = 0;
    const char* p = v.empty() ? &empty : v.data();
    if (sqlite3_bind_blob(stmt_, i, p, static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail("bind");
  }
  void BindInt(int i, int v) {
    if (sqlite3_bind_int(stmt_, i, v) != SQLITE_OK) Fail("bind");
  }
  // True while there is a row.
  bool Step() {
    // A write returns no row, so false means it succeeded. Anything other than a row or the end,
    // such as a busy file after the timeout, throws.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail("step");
  }
  std::string ColumnBytes(int i) {
    // The blob is fetched before its size, the order SQLite asks for. A zero-length blob comes
    // back as a null pointer and becomes an empty string.
    const void* p = sqlite3_column_blob(stmt_, i);
    int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  int ColumnInt(int i) { return sqlite3_column_int(stmt_, i); }

  // Must run before any other call on the connection, which could replace the error it reads.
  // Being noreturn, it lets Step end without a return.
  [[noreturn]] void Fail(const char* what) {
    throw PreferenceStoreError(where_.Name + ": " + what + " failed: " + Reason(db_, where_.File, sqlite3_errmsg(db_)));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  const Site& where_;
};

}  // namespace

struct SqlitePreferenceStore::Impl {
  sqlite3* Db = nullptr;
  Site Where;

  // Runs SQL whose rows nobody needs. The message is copied before sqlite3_free, since SQLite
  // allocated it.
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(Db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(Db);
      sqlite3_free(err);
      throw PreferenceStoreError(Where.Name + ": " + Reason(Db, Where.File, msg));
    }
  }
};

SqlitePreferenceStore::SqlitePreferenceStore(const std::filesystem::path& file, int busyTimeoutMs)
    : file_(file), impl_(std::make_unique<Impl>()) {
  // Set before anything can fail, because every error message below uses it.
  impl_->Where = Site{.Name = "preferences file " + file.string(), .File = file};
  std::error_code ec;
  // With the error code overload a missing file gives false instead of throwing, so it can be
  // created below.
  if (std::filesystem::is_directory(file, ec))
    throw PreferenceStoreError(impl_->Where.Name + ": cannot open: it is a folder, not a file");
  int rc = sqlite3_open_v2(file.c_str(), &impl_->Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it must be closed. The
    // message is taken first; with no connection at all only rc can explain the failure.
    std::string msg = Reason(impl_->Db, file, impl_->Db ? sqlite3_errmsg(impl_->Db) : sqlite3_errstr(rc));
    sqlite3_close(impl_->Db);
    impl_->Db = nullptr;
    throw PreferenceStoreError(impl_->Where.Name + ": cannot open: " + msg);
  }
  try {
    // SQLite quietly opens a file it cannot write read-only; every save would then fail.
    if (sqlite3_db_readonly(impl_->Db, "main") == 1)
      throw PreferenceStoreError(impl_->Where.Name +
                                 ": cannot open: " + Reason(nullptr, file, "attempt to write a readonly database"));
    // Set before the first statement reads the file, so that even the checks wait for another
    // process's lock.
    sqlite3_busy_timeout(impl_->Db, busyTimeoutMs);
    // Read-only check first: a damaged file must not be touched by anything below.
    {
      // A healthy file gives the single row "ok", a damaged one gives rows describing problems.
      // The block finalizes the statement before the journal mode changes.
      Statement check(impl_->Db, "PRAGMA quick_check", impl_->Where);
      while (check.Step()) {
        std::string result = check.ColumnBytes(0);
        if (result != "ok") throw PreferenceStoreError(impl_->Where.Name + ": integrity check failed: " + result);
      }
    }
    {
      // An existing table of another shape means the file is not ours to rewrite.
      Statement shape(impl_->Db,
                      "SELECT COUNT(*) FROM pragma_table_info('preferences') WHERE name IN ('key','kind','value')",
                      impl_->Where);
      Statement exists(impl_->Db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'preferences'", impl_->Where);
      exists.Step();
      shape.Step();
      // A new file counts 0 and passes. A table with only key and value counts 1 and 2, and is
      // refused; additional columns are tolerated.
      if (exists.ColumnInt(0) != 0 && shape.ColumnInt(0) != 3)
        throw PreferenceStoreError(impl_->Where.Name + ": the preferences table has an unexpected layout");
    }
    // The first step that may change the file, hence after all the checks.
    impl_->Exec("PRAGMA journal_mode=WAL");
    // NORMAL in WAL mode survives a killed process; only a power cut may lose the last commits.
    impl_->Exec("PRAGMA synchronous=NORMAL");
    impl_->Exec(kSchema);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the connection is closed here.
    // Unwinding has already finalized the statements, which would otherwise keep it open.
    sqlite3_close(impl_->Db);
    impl_->Db = nullptr;
    throw;
  }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (impl_ && impl_->Db) sqlite3_close(impl_->Db);
}

// A missing key and a key holding an integer both give an empty string; HasString tells them from
// a stored empty text.
std::string SqlitePreferenceStore::GetString(std::string_view key) {
  Statement s(impl_->Db, "SELECT value FROM preferences WHERE key = ?1 AND kind = 0", impl_->Where);
  s.BindText(1, key);
  return s.Step() ? s.ColumnBytes(0) : std::string();
}

// The key alone is the primary key, so this also replaces an integer stored under it and changes
// its kind.
void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  Statement s(impl_->Db, "INSERT OR REPLACE INTO preferences(key, kind, value) VALUES(?1, 0, ?2)", impl_->Where);
  s.BindText(1, key);
  s.BindBlob(2, value);
  s.Step();
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) {
  Statement s(impl_->Db, "SELECT value FROM preferences WHERE key = ?1 AND kind = 1", impl_->Where);
  s.BindText(1, key);
  if (!s.Step()) return defaultValue;
  std::string text = s.ColumnBytes(0);
  int v = 0;
  // The whole text must be a number that fits: "12" gives 12, while "12x", an empty value and
  // "99999999999" give the default.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : defaultValue;
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  Statement s(impl_->Db, "INSERT OR REPLACE INTO preferences(key, kind, value) VALUES(?1, 1, ?2)", impl_->Where);
  s.BindText(1, key);
  // The temporary string is gone after this line; BindBlob has had its bytes copied.
  s.BindBlob(2, std::to_string(value));
  s.Step();
}

// True for either kind, unlike HasString.
bool SqlitePreferenceStore::HasKey(std::string_view key) {
  Statement s(impl_->Db, "SELECT 1 FROM preferences WHERE key = ?1", impl_->Where);
  s.BindText(1, key);
  return s.Step();
}

bool SqlitePreferenceStore::HasString(std::string_view key) {
  Statement s(impl_->Db, "SELECT 1 FROM preferences WHERE key = ?1 AND kind = 0", impl_->Where);
  s.BindText(1, key);
  return s.Step();
}

// Deleting a missing key changes nothing and is not an error.
void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  Statement s(impl_->Db, "DELETE FROM preferences WHERE key = ?1", impl_->Where);
  s.BindText(1, key);
  s.Step();
}

void SqlitePreferenceStore::DeleteAll() { impl_->Exec("DELETE FROM preferences"); }

void SqlitePreferenceStore::Flush() {
  // Moves committed changes from the journal into the main file without waiting for other users.
  // SQLite refuses a checkpoint inside the connection's own write transaction, so it is skipped
  // there.
  if (!InTransaction()) impl_->Exec("PRAGMA wal_checkpoint(PASSIVE)");
}

std::vector<std::string> SqlitePreferenceStore::Keys() {
  Statement s(impl_->Db, "SELECT key FROM preferences ORDER BY key", impl_->Where);
  std::vector<std::string> keys;
  while (s.Step()) keys.push_back(s.ColumnBytes(0));
  return keys;
}

// IMMEDIATE takes the write lock now, so a competing writer makes this call fail rather than a
// later write halfway through.
void SqlitePreferenceStore::BeginTransaction() { impl_->Exec("BEGIN IMMEDIATE"); }
void SqlitePreferenceStore::CommitTransaction() { impl_->Exec("COMMIT"); }
void SqlitePreferenceStore::RollbackTransaction() noexcept {
  // After some errors SQLite has already rolled back; a second ROLLBACK then just reports that.
  if (impl_->Db && !sqlite3_get_autocommit(impl_->Db)) sqlite3_exec(impl_->Db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace tv
