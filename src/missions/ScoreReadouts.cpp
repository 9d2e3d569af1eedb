/*
 * Composes the texts of the result and failure screens and the altitude line of the flight, and
 * passes each one through ScoreReadout::Show to the label on the same object. Some read-outs
 * publish themselves through a static Instance, so that other code can push a result into them
 * while they exist. The others pull their text themselves, on activation or on every frame. The
 * text builders for money and passenger feedback are static and need no scene objects.
 */
#include "missions/ScoreReadouts.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "missions/ScoreJudgement.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/widgets/Label.h"

namespace tv {

void ScoreReadout::OnCreate() { SelfLabel = GetGameObject().GetComponent<Label>(); }

// The text is stored before the label is looked up, so Text holds the latest message even when
// there is no label to draw it.
void ScoreReadout::Show(std::string text) {
  Text = std::move(text);
  if (Label* l = SelfLabel.Get()) l->SetText(Text);
}

// Each override has to call the base OnCreate, or SelfLabel would stay unset and the text would
// never reach the screen. The check in OnDestroy matters when a second read-out of the same type
// has already taken over Instance: destroying the older one must not clear the newer one's
// pointer.
#define TV_READOUT_INSTANCE(T)                \
  void T::OnCreate() {                        \
    ScoreReadout::OnCreate();                 \
    Instance = this;                          \
  }                                           \
  void T::OnDestroy() {                       \
    if (Instance == this) Instance = nullptr; \
  }
TV_READOUT_INSTANCE(DisplayMoneyEarned)
TV_READOUT_INSTANCE(DisplayStarsUnlockedLabel)
TV_READOUT_INSTANCE(Display5StarsHint)
TV_READOUT_INSTANCE(DisplayShortFailureReason)
TV_READOUT_INSTANCE(DisplayFailTips)
#undef TV_READOUT_INSTANCE

std::string DisplayMoneyEarned::MoneyText(int money, int bonus, const std::string& difficulty) {
  // The money passed in already includes the bonus, so the bonus is taken out of the first line:
  // 1500 with a bonus of 300 shows 1200, then 300 on its own line. With a bonus of zero or less,
  // the whole amount stands alone.
  const int shown = bonus > 0 ? money - bonus : money;
  std::string text = "+:space:[459F49]$[-]:space:" + Format::Thousands(shown);
  if (bonus > 0)
    text +=
        "\n+:space:[459F49]$[-]:space:" + Format::Thousands(bonus) + " [FFCA28]" + difficulty + " difficulty bonus[-]";
  return text;
}

void DisplayMoneyEarned::SetMoneyEarned(int MoneyEarned, int BonusMoney) {
  // Stays empty without a save manager or for a level not listed here; the bonus line then names
  // no difficulty.
  std::string difficulty;
  if (SaveDataManager* sdm = SaveDataManager::Instance) switch (sdm->PlayerSettings.DifficultyLevel) {
      case DifficultyLevels::Easy: difficulty = "Easy"; break;
      case DifficultyLevels::Normal: difficulty = "Normal"; break;
      case DifficultyLevels::Hard: difficulty = "Hard"; break;
      default: break;
    }
  Show(MoneyText(MoneyEarned, BonusMoney, difficulty));
}

// Score is a fraction and is shown as a rounded percentage, so 0.874 reads 87%.
void DisplayStarsUnlockedLabel::SetDisplayStarsUnlocked(int TotalNew, float Score) {
  Show("Stars Unlocked!\n[c][FF8800](" + std::to_string(TotalNew) +
       " new!) [55FF33](Score: " + std::to_string(Mathf::RoundToInt(Score * 100)) + "%)[-][/c]");
}

void Display5StarsHint::UpdateMessage(bool DidCollectBonus, int StarsTotal) {
  // Three stars or more, or a negative count, blank the hint. The bonus is tested before the star
  // counts, so the remaining branches all speak to a player who missed it, and the last one is
  // reached with zero stars only.
  if (StarsTotal > 2 || StarsTotal < 0)
    Show("");
  else if (DidCollectBonus)
    Show("Bonus star collected but the passengers weren't happy with the flight!");
  else if (StarsTotal == 2)
    Show("Collect the bonus star during a 2 star flight to earn 3 stars!");
  else if (StarsTotal == 1)
    Show("Collect the bonus star and review passenger feedback to earn more stars!");
  else
    Show("No stars?!? Review the passenger feedback for tips on what went wrong!");
}

std::string DisplayPassengerFeedback::FeedbackText(const std::vector<std::string>* comments) {
  if (!comments) return "No comments!\n\n\n\n[/c]";
  std::string text;
  // The line break goes in front of every comment but the first, so two comments "a" and "b"
  // become "- a", a break, "- b" with no empty line after them.
  for (size_t i = 0; i < comments->size(); ++i) text += (i ? "\n- " : "- ") + (*comments)[i];
  return text + "[/c]";
}

void DisplayPassengerFeedback::OnActivate() {
  // The list is read once per activation, so the pilot report has to be generated before this
  // object is activated; later comments wait for the next activation.
  Show(FeedbackText(ScoreJudgement::Instance ? &ScoreJudgement::Instance->PassengerFeedback : nullptr));
}

void DisplayRandomPositiveMessage::OnActivate() {
  // With no phrases there is nothing to index, and the label keeps the text it had.
  if (PositivePhrases.empty()) return;
  Show(PositivePhrases[static_cast<size_t>(Random::Shared().Range(0, static_cast<int>(PositivePhrases.size())))]);
}

void DisplayShortFailureReason::SetShortFailReason(LevelManager::FailureReason reason) {
  using R = LevelManager::FailureReason;
  const LevelManager* lm = LevelManager::Instance;
  switch (reason) {
    case R::Crashed: Show("Crashed!"); break;
    case R::TimeUp:
      // Without a level manager the plain time-up text is used.
      Show(lm && lm->IsAirportHoppingLevel() ? "Not enough passengers transported! Out of time!" : "Ran out of time!");
      break;
    case R::JeepMissed: Show("Cargo drop missed the target location!"); break;
    case R::ShotDown: Show("Plane shot down! You didn't reach the target altitude in time!"); break;
    default: Show("Failed!"); break;
  }
}

void DisplayFailTips::SetFailTipsReason(LevelManager::FailureReason reason) {
  using R = LevelManager::FailureReason;
  const char* const jeep[] = {"[FFCA28]Cargo Dropping Tips![-]\n",
                              "- Look for the orange flare smoke for the drop points\n",
                              "- Unlock the cargo door in preparation for drops\n",
                              "- Drop the cargo within the large red target on the ground\n",
                              "- Each drop point is different, follow your GPS to the next location after each drop\n"};
  const char* const time[] = {"[FFCA28]Time Management Tips![-]\n", "- Raise your throttle to maximum during flight\n",
                              "- Don't make detours! Follow your GPS directly to the destination\n",
                              "- The landing runway lights help judge your landing angle\n",
                              "- Lower your landing gear during flight for better control"};
  const char* const crash[] = {
      "[FFCA28]Crash Prevention Tips![-]\n", "- Lower the throttle early to slowly approach the runway\n",
      "- The landing runway lights help judge your landing angle\n", "- Only Sea Planes can land on the water safely\n",
      "- Lower your landing gear during flight for better control"};
  // Every reason other than a missed drop or running out of time gets the crash tips, being shot
  // down included. The loop below reads exactly five entries, so each of the three arrays must
  // keep that length.
  const char* const* lines = reason == R::JeepMissed ? jeep : reason == R::TimeUp ? time : crash;
  std::string text;
  for (int i = 0; i < 5; ++i) text += lines[i];
  Show(text);
}

void DisplayDistance::OnFrame() {
  const FlightManager* fm = FlightManager::Instance;
  // Tested before the manager check, so that a missing FlightManager is reported as an error only
  // while a flight is running.
  if (!FlightManager::IsIngame()) return;
  TV_ERR_FAIL_COND_MSG(!fm, "DisplayDistance on \"" + GetGameObject().Name() + "\": no FlightManager");
  Show(Format::OneDecimal(fm->GetPublicAltitude()) + "FT (" + Format::OneDecimal(fm->GetPublicFixedAltitude()) + "FT)");
}

}  // namespace tv
