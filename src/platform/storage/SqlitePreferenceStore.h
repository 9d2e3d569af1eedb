#pragma once
#include <filesystem>
#include <memory>

#include "platform/storage/PreferenceStore.h"

namespace tv {

// One SQLite file (WAL journal). Each single write is its own transaction, so a kill at any
// moment leaves either the old or the new value, never a torn one.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Opens (creating when missing) the file and checks its integrity before anything is written.
  // Throws PreferenceStoreError naming the file and the reason; a file that fails is left as it is.
  // busyTimeoutMs: how long to wait for another process holding the file before failing.
  explicit SqlitePreferenceStore(const std::filesystem::path& file, int busyTimeoutMs = 2000);
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  std::string GetString(std::string_view key) override;
  void SetString(std::string_view key, std::string_view value) override;
  int GetInt(std::string_view key, int defaultValue = 0) override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) override;
  bool HasString(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override;
  std::vector<std::string> Keys() override;

  const std::filesystem::path& File() const { return file_; }

 protected:
  void BeginTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() noexcept override;

 private:
  struct Impl;
  std::filesystem::path file_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv
