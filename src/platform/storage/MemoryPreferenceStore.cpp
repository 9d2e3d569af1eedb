/*
 * Keeps all values in one sorted map whose entries hold either a text or an integer, told apart by
 * IsInt. A typed read of the other kind acts as if the key were missing, while a write replaces
 * the whole entry, kind included. Transactions copy the map at the start and put that copy back on
 * rollback.
 */
#include "platform/storage/MemoryPreferenceStore.h"

namespace tv {

std::string MemoryPreferenceStore::GetString(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() || it->second.IsInt ? std::string() : it->second.Text;
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  // After SetInt("a", 5), this call with "a" and "x" drops the 5, so GetInt("a", 7) gives 7.
  values_[std::string(key)] = Value{false, std::string(value), 0};
}

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) {
  auto it = values_.find(key);
  return it == values_.end() || !it->second.IsInt ? defaultValue : it->second.Int;
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
  values_[std::string(key)] = Value{true, std::string(), value};
}

bool MemoryPreferenceStore::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

bool MemoryPreferenceStore::HasString(std::string_view key) {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.IsInt;
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() { values_.clear(); }

std::vector<std::string> MemoryPreferenceStore::Keys() {
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

void MemoryPreferenceStore::BeginTransaction() { snapshot_ = values_; }
void MemoryPreferenceStore::CommitTransaction() { snapshot_.reset(); }
void MemoryPreferenceStore::RollbackTransaction() noexcept {
  // With no snapshot the values stay as they are.
  if (snapshot_) values_ = std::move(*snapshot_);
  snapshot_.reset();
}

}  // namespace tv
