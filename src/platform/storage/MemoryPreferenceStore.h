/*
 * Declares a preference store held in a map, whose content is gone once the object is destroyed.
 */
#pragma once
#include <map>
#include <optional>

#include "platform/storage/PreferenceStore.h"

namespace tv {

// Keeps everything in memory: tests, and the fallback when the user's file cannot be used.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  std::string GetString(std::string_view key) override;
  void SetString(std::string_view key, std::string_view value) override;
  int GetInt(std::string_view key, int defaultValue = 0) override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) override;
  bool HasString(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override {}
  std::vector<std::string> Keys() override;

 protected:
  void BeginTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() noexcept override;

 private:
  // IsInt says which of Text and Int counts; the setters leave the other one empty or zero.
  struct Value {
    bool IsInt = false;
    std::string Text;
    int Int = 0;
  };
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, Value, std::less<>> values_;
  // Engaged only during a transaction; a full copy, so beginning one costs time in proportion to
  // the map.
  std::optional<std::map<std::string, Value, std::less<>>> snapshot_;
};

}  // namespace tv
