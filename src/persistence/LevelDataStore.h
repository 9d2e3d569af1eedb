#pragma once

namespace tv {

// Progress in one level, indexed by level ID. Field order is the stored order.
struct LevelDataStore {
  bool HasCompleted = false;
  int TotalAttempts = 0;
  int StarsUnlocked = 0;  // 0 to 3
  float TotalTimePlayed = 0;
  int TotalMoneyEarned = 0;
  int TotalFails = 0;

  LevelDataStore() = default;
  LevelDataStore(bool CompletedState, int AttemptsState, int FailsState, int StarsState, float TimePlayedState,
                 int MoneyEarnedState)
      : HasCompleted(CompletedState),
        TotalAttempts(AttemptsState),
        StarsUnlocked(StarsState),
        TotalTimePlayed(TimePlayedState),
        TotalMoneyEarned(MoneyEarnedState),
        TotalFails(FailsState) {}

  bool operator==(const LevelDataStore&) const = default;
};

}  // namespace tv
