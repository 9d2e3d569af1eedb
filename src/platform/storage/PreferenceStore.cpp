/*
 * Nests transactions by counting depth in the store, so only the outermost one reaches the begin,
 * commit and rollback hooks.
 */
#include "platform/storage/PreferenceStore.h"

namespace tv {

PreferenceStore::Transaction::Transaction(PreferenceStore& store) : store_(store) {
  if (store_.depth_ == 0) {
    // Runs before the depth grows, so a throw here leaves the count at zero.
    store_.BeginTransaction();
    store_.failed_ = false;
  }
  ++store_.depth_;
}

PreferenceStore::Transaction::~Transaction() {
  if (done_) return;
  --store_.depth_;
  if (store_.depth_ == 0)
    store_.RollbackTransaction();
  else
    store_.failed_ = true;
}

void PreferenceStore::Transaction::Commit() {
  if (done_) throw PreferenceStoreError("transaction already finished");
  // Set before anything below can throw, so the destructor does not lower the depth twice.
  done_ = true;
  --store_.depth_;
  if (store_.depth_ > 0) return;
  if (store_.failed_) {
    store_.RollbackTransaction();
    throw PreferenceStoreError("an inner transaction was rolled back; nothing was written");
  }
  try {
    store_.CommitTransaction();
  } catch (...) {
    store_.RollbackTransaction();
    throw;
  }
}

}  // namespace tv
