/*
 * Checks graphics quality on a started game: what each level draws and hides, what reaches the
 * save, when the player is asked about a slow device, and how trees made at run time follow the
 * level. The tests act through SetQualityLevel, whose second argument says whether the level is
 * also stored. The slow-device test sets the driver's frame time and steps the game, then reads
 * which question is active. Table rows share one game, so a row either builds on the one before or
 * resets what it left.
 */
#include <gtest/gtest.h>

#include "flight/FlightManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "world/MapChunkManager.h"

namespace tv {
namespace {

class Quality : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    gm = GameManager::Instance;
    sdm = SaveDataManager::Instance;
    // A new game comes up with its feedback message showing, so it is closed to let each test
    // begin without a popup.
    MessagePopupHandler::Instance->Close();
  }
  void TearDown() override { Log::SetEcho(true); }
  GameHarness game;
  GameManager* gm = nullptr;
  SaveDataManager* sdm = nullptr;
};

// Each level draws its preset and shows its lists; only a saved change moves the stored level
// and with it the far clip.
TEST_F(Quality, EachLevelAppliesItsPresetAndLists) {
  // Two objects of the test's own, one in each list, show that the lists themselves work, beside
  // the scene's real members found below.
  GameObject* midHigh = game.GetEngine().GetScene().CreateObject("Trees (test)");
  GameObject* high = game.GetEngine().GetScene().CreateObject("Probe (test)");
  gm->MidHighQualityOnly.push_back(midHigh);
  gm->HighQualityOnly.push_back(high);
  GameObject* nearSplashes = game.GetEngine().GetScene().Find("Rain Splashes (near)");
  ASSERT_TRUE(nearSplashes) << "the scene's High-only rain splashes";
  GameObject* roofs = game.GetEngine().GetScene().Find("Roof Detail");
  ASSERT_TRUE(roofs) << "the city's roof detail";
  // The rows depend on their order. The first draws Low without saving, so the stored level stays
  // at the new player's High and the far clip at 50000. The third draws High while Mid and 17500
  // remain from the second.
  struct Case {
    QualityLevels Level;
    bool Save;
    const char* Preset;
    bool MidHighShown, HighShown;
    QualityLevels Stored;
    float FarClip;
  };
  const Case cases[] = {
      {QualityLevels::Low, false, "Low", false, false, QualityLevels::High, 50000},
      {QualityLevels::Mid, true, "Mid", true, false, QualityLevels::Mid, 17500},
      {QualityLevels::High, false, "High", true, true, QualityLevels::Mid, 17500},
      {QualityLevels::Low, true, "Low", false, false, QualityLevels::Low, 10000},
      {QualityLevels::High, true, "High", true, true, QualityLevels::High, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Preset) + (c.Save ? " saved" : " not saved"));
    gm->SetQualityLevel(c.Level, c.Save);
    EXPECT_EQ(QualitySettings::Current().Name, c.Preset);
    // The enum's values double as preset indexes, Low being 0 and High 2, so the two have to keep
    // the same order.
    EXPECT_EQ(gm->AppliedQualityPreset, static_cast<int>(c.Level));
    EXPECT_EQ(midHigh->ActiveSelf(), c.MidHighShown);
    EXPECT_EQ(high->ActiveSelf(), c.HighShown);
    EXPECT_EQ(nearSplashes->ActiveSelf(), c.HighShown);
    EXPECT_EQ(roofs->ActiveSelf(), c.MidHighShown);
    EXPECT_EQ(sdm->PlayerSettings.QualityLevel, c.Stored);
    // Decodes the text in the preference store, so a level changed in memory alone would fail
    // here. The record is a variant, and its type is checked first because std::get throws on a
    // mismatch.
    const SaveRecord saved = sdm->DecryptString(game.Prefs().GetString("SavedData_Settings"), SaveRecord{});
    ASSERT_TRUE(std::holds_alternative<SettingsStore>(saved));
    EXPECT_EQ(std::get<SettingsStore>(saved).QualityLevel, c.Stored);
    EXPECT_EQ(FlightManager::Instance->CameraFarClip, c.FarClip);
  }
  // What each level draws (the table the renderer reads).
  const QualitySettings::Preset &low = QualitySettings::Get(0), &mid = QualitySettings::Get(1),
                                &top = QualitySettings::Get(2);
  EXPECT_EQ(low.AntiAliasing, 0);
  EXPECT_EQ(low.ShadowMapSize, 0);
  EXPECT_FALSE(low.Trilinear);
  EXPECT_EQ(low.ParticleBudget, 0.5f);
  EXPECT_GT(low.FogEndLimit, 0);
  // Low's far clip is 10000, so its fog has to end before that, which lets the distance fade out
  // before it is cut off.
  EXPECT_LT(low.FogEndLimit, 10000);
  EXPECT_EQ(mid.AntiAliasing, 2);
  // Any size above zero will do, so Mid's shadows can be tuned without touching this test.
  EXPECT_GT(mid.ShadowMapSize, 0);
  EXPECT_FALSE(mid.TerrainShadows);
  EXPECT_TRUE(mid.Trilinear);
  EXPECT_EQ(top.AntiAliasing, 4);
  EXPECT_TRUE(top.TerrainShadows);
  EXPECT_EQ(top.Anisotropy, 8);
  EXPECT_EQ(top.ParticleBudget, 1.0f);
}

// Frame-time sequences against the slow-device question.
TEST_F(Quality, TheSlowDeviceQuestionComesOnceAfterFifteenSlowSeconds) {
  // A run of equal frames, with FrameTime in seconds: {0.1, 140} is 14 s at 10 frames per second.
  struct Step {
    double FrameTime;
    int Frames;
    bool Focused = true;
  };
  // One fast frame sets the count back to zero, so two runs of 14 s don't add up to 28. Just over
  // the limit, 151 frames make 15.1 s, which keeps rounding from deciding the result. Frames
  // without focus neither add nor reset: 100 + 51 frames ask, 100 + 40 don't.
  struct Case {
    const char* Name;
    QualityLevels Stored;
    std::vector<Step> Steps;
    bool Asked;
  };
  const Case cases[] = {
      {"14 s slow, one fast frame, 14 s slow", QualityLevels::High, {{0.1, 140}, {1.0 / 30, 1}, {0.1, 140}}, false},
      {"15 s slow", QualityLevels::High, {{0.1, 151}}, true},
      {"a frame of no time counts as fast", QualityLevels::Mid, {{0.1, 140}, {0.0, 1}, {0.1, 140}}, false},
      {"stored Low: never", QualityLevels::Low, {{0.1, 400}}, false},
      {"focus lost freezes the count", QualityLevels::High, {{0.1, 100}, {0.1, 300, false}, {0.1, 51}}, true},
      {"focus lost, then too few", QualityLevels::High, {{0.1, 100}, {0.1, 300, false}, {0.1, 40}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Saved, because the Low row relies on the stored level to keep the question away.
    gm->SetQualityLevel(c.Stored, true);
    // The mark that the question was asked and the time counted so far would both carry over from
    // the row before and decide this one.
    gm->HasLowFPSActivated = false;
    gm->LowFPSTimer = 0;
    QuestionPopupManager::Instance->OnNoClick();
    // The check below reads this field, so it is cleared outright and a question from an earlier
    // row can't count as asked again.
    QuestionPopupManager::Instance->ActiveQuestion = QuestionPopupManager::QuestionTypes::Invalid;
    for (const Step& s : c.Steps) {
      game.GetEngine().SetFocus(s.Focused);
      game.Driver().SetFrameTime(s.FrameTime);
      game.Step(s.Frames);
    }
    // Gives focus back whatever the last step left, so the next row's reset runs in a focused
    // game.
    game.GetEngine().SetFocus(true);
    const QuestionPopupManager* q = QuestionPopupManager::Instance;
    const bool asked = q->ActiveQuestion == QuestionPopupManager::QuestionTypes::AskPoorPerformance;
    EXPECT_EQ(asked, c.Asked);
    if (asked) {
      EXPECT_EQ(q->TitleText, "Poor Performance!");
      EXPECT_EQ(q->BodyText,
                "Your device seems to be running slow!\nWould you like to switch to low quality mode? (Can be changed "
                "back via options)");
      EXPECT_TRUE(gm->HasLowFPSActivated);
    }
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A terrain chunk's trees are decoration made after the scene: hidden at Low, shown again at
// Mid, and gone from the list with their chunk.
TEST_F(Quality, AChunksTreesFollowTheLevelWhileTheChunkExists) {
  Scene& scene = game.GetEngine().GetScene();
  GameObject* chunk = nullptr;
  Transform* trees = nullptr;
  // Builds the chunks of the 8 by 8 grid one at a time until one has trees. Testing trees in both
  // loop heads ends the whole search at the first hit, and a chunk without trees is destroyed, so
  // just the one under test remains.
  for (int x = 0; x < 8 && !trees; ++x)
    for (int y = 0; y < 8 && !trees; ++y) {
      const TemplateBuilder* t = game.GetEngine().GetResources().FindTemplate(MapChunkManager::ChunkName("LOD", x, y));
      ASSERT_TRUE(t);
      chunk = scene.Instantiate(*t);
      trees = chunk->GetTransform().Find("Trees");
      if (!trees) scene.Destroy(chunk);
    }
  ASSERT_TRUE(trees) << "no chunk of the island grows trees";
  // Counted with the chunk already built, so its trees are included and destroying it has to take
  // away exactly one entry.
  const size_t listed = gm->MidHighQualityOnly.size();
  EXPECT_TRUE(trees->GetGameObject().ActiveSelf());  // the new player's High
  // An unsaved change is enough, since the lists follow the level that is drawn and not the stored
  // one.
  gm->SetQualityLevel(QualityLevels::Low, false);
  EXPECT_FALSE(trees->GetGameObject().ActiveSelf());
  gm->SetQualityLevel(QualityLevels::Mid, false);
  EXPECT_TRUE(trees->GetGameObject().ActiveSelf());
  scene.Destroy(chunk);
  // Gives the destroyed chunk a frame to go, and its trees to leave the list, before the count.
  game.Step(1);
  EXPECT_EQ(gm->MidHighQualityOnly.size(), listed - 1);
}

}  // namespace
}  // namespace tv
