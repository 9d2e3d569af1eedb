#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// I/O failure, a corrupt database, a full disk...: the message says which and why.
class PreferenceStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key-value store that keeps the player's progress and settings. Values are kept
// byte for byte. Every operation may throw PreferenceStoreError.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // "" when the key is missing (or holds an integer).
  virtual std::string GetString(std::string_view key) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  // defaultValue when the key is missing (or holds a text).
  virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  // The key exists and holds a text (not an integer, nor a value of a kind this store never writes).
  virtual bool HasString(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Flush() = 0;
  // Every existing key, sorted.
  virtual std::vector<std::string> Keys() = 0;

  // Several writes that land together or not at all:
  //   PreferenceStore::Transaction t(store); ...writes...; t.Commit();
  // Leaving the scope without Commit rolls back. Nested transactions join the outer one.
  class Transaction {
   public:
    explicit Transaction(PreferenceStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

   private:
    PreferenceStore& store_;
    bool done_ = false;
  };

 protected:
  // Called only for the outermost transaction.
  virtual void BeginTransaction() = 0;
  virtual void CommitTransaction() = 0;
  // Must not throw.
  virtual void RollbackTransaction() noexcept = 0;
  bool InTransaction() const { return depth_ > 0; }

 private:
  int depth_ = 0;
  bool failed_ = false;  // an inner transaction rolled back: the outer one must not commit
};

}  // namespace tv
