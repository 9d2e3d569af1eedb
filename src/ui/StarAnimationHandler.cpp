/*
 * Sets each star icon to its earned or missing look and restarts its pop-in. The version without
 * arguments looks up the active level's count and passes it on.
 */
#include "ui/StarAnimationHandler.h"

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/TweenScale.h"

namespace tv {

void StarAnimationHandler::UpdateStarAnimation() {
  const LevelManager* lm = LevelManager::Instance;
  const SaveDataManager* sdm = SaveDataManager::Instance;
  int stars = 0;
  // Without a manager, or with a level outside the list, the count stays 0 and all icons show as
  // missing.
  if (lm && sdm && lm->ActiveLevelID >= 0 && lm->ActiveLevelID < static_cast<int>(sdm->LevelInfo.size()))
    stars = sdm->LevelInfo[static_cast<size_t>(lm->ActiveLevelID)].StarsUnlocked;
  UpdateStarAnimation(stars);
}

void StarAnimationHandler::UpdateStarAnimation(int stars) {
  for (size_t i = 0; i < StarIcons.size(); ++i) {
    const StarDataContainer& star = StarIcons[i];
    if (Sprite* s = star.Sprite.Get()) {
      // With 2 stars, icons 0 and 1 are earned and icon 2 is not.
      const bool earned = static_cast<int>(i) < stars;
      s->SetSpriteName(earned ? StarSpriteName : NoStarSpriteName);
      s->SetColor(earned ? Color::White() : Color(1, 0.152f, 0.152f));
    }
    if (TweenAlpha* a = star.AlphaTween.Get()) {
      // Rewound first, so that showing the stars again replays the whole animation.
      a->ResetToBeginning();
      a->PlayForward();
    }
    if (TweenScale* sc = star.ScaleTween.Get()) {
      sc->ResetToBeginning();
      sc->PlayForward();
    }
  }
}

}  // namespace tv
