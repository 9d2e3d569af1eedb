#include <gtest/gtest.h>

#include <cmath>

#include "flight/DisplayCurrentButtonState.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "ui/SoundManager.h"
#include "world/SetWindscreenWipers.h"
#include "world/WindscreenWiperManager.h"

namespace tv {
namespace {

using Sounds = SoundManager::SoundList;

// Two blades on a wiper manager, the dial, and a sound manager that remembers its wipes.
class Wipers : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Scene& s = engine.GetScene();
    Scene::Batch batch(s);
    sounds = s.CreateObject("Sounds")->AddComponent<SoundManager>();
    const auto clip = AudioClip::FromSamples("Quiet", std::vector<float>(480, 0.0f), 1, 48000);
    for (int i = 0; i < SoundManager::SoundCount; ++i) {
      auto* source = s.CreateObject("Source")->AddComponent<AudioSource>();
      source->SetClip(clip);
      sounds->SourceList.emplace_back(source);
    }
    holder = s.CreateObject("Wipers");
    manager = holder->AddComponent<WindscreenWiperManager>();
    for (float tilt : {0.0f, 10.0f}) {
      GameObject* blade = s.CreateObject("Blade", &holder->GetTransform());
      blade->GetTransform().SetLocalEulerAngles({tilt, 0, 0});
      blades.push_back(blade);
      manager->WindScreenWipers.emplace_back(blade);
    }
    dialObj = s.CreateObject("Dial");
    dial = dialObj->AddComponent<SetWindscreenWipers>();
    dial->WiperDial = dialObj;
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    Log::SetEcho(true);
  }
  // Steps frames; counts the wipe sounds they started.
  int Step(int frames) {
    int wipes = 0;
    AudioSource* wipe = sounds->SourceList[static_cast<size_t>(Sounds::Windscreen)].Get();
    for (int i = 0; i < frames; ++i) {
      wipe->Stop();
      driver.Step(1);
      wipes += wipe->IsPlaying();
    }
    return wipes;
  }
  float BladeAngle(size_t i) const {
    float z = blades[i]->GetTransform().LocalEulerAngles().z;
    return z > 180 ? z - 360 : z;
  }

  Engine engine;
  HeadlessDriver driver{engine, 1.0 / 64.0};  // strokes of whole steps: 3/128 a frame
  SoundManager* sounds = nullptr;
  GameObject* holder = nullptr;
  WindscreenWiperManager* manager = nullptr;
  std::vector<GameObject*> blades;
  GameObject* dialObj = nullptr;
  SetWindscreenWipers* dial = nullptr;
};

TEST_F(Wipers, TheIntervalModeWipesAtOnceThenEveryThreeSecondsAtRest) {
  EXPECT_EQ(WindscreenWiperManager::Instance, manager);
  dial->ToggleWindscreenWipers();
  EXPECT_EQ(dial->CurMode, 1);
  EXPECT_NEAR(dialObj->GetTransform().LocalEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(manager->RotationSpeed, 1.5f);
  EXPECT_EQ(manager->RotationInterval, 3);
  EXPECT_TRUE(DisplayCurrentButtonState::CurrentState().WipersRunning);
  // The next frame starts the wipe; one sound as it leaves each end.
  struct Stage {
    int frames, sounds;
    float swing;  // the blades' z angle afterwards
  };
  const Stage stages[] = {
      {1, 0, 0},             // the wipe is asked for
      {21, 1, -44.296875f},  // half way out
      {22, 0, -90},          // fully out
      {1, 1, -87.890625f},   // the stroke back
      {42, 0, 0},            // at rest
      {192, 0, 0},           // three seconds of rest ask for the next wipe
      {1, 1, -2.109375f},
  };
  for (const Stage& st : stages) {
    EXPECT_EQ(Step(st.frames), st.sounds) << st.frames;
    EXPECT_NEAR(BladeAngle(0), st.swing, 0.05f);
    EXPECT_NEAR(BladeAngle(1), st.swing, 0.05f);
  }
  EXPECT_NEAR(blades[1]->GetTransform().LocalEulerAngles().x, 10, 0.01f);  // the rest of the pose stays
}

TEST_F(Wipers, OffFinishesTheStrokeUnderWayAndStartsNoOther) {
  dial->ToggleWindscreenWipers();
  Step(15);
  dial->ToggleWindscreenWipers();
  EXPECT_EQ(dial->CurMode, 0);
  EXPECT_EQ(manager->RotationSpeed, 1.5f);
  EXPECT_EQ(manager->RotationInterval, 0);
  EXPECT_FALSE(DisplayCurrentButtonState::CurrentState().WipersRunning);
  Step(100);
  EXPECT_EQ(manager->RotationPercentage, 0);
  EXPECT_EQ(Step(400), 0);
  EXPECT_EQ(manager->RotationPercentage, 0);
}

TEST_F(Wipers, APausedWipeHoldsStillWithoutReplayingItsSound) {
  dial->ToggleWindscreenWipers();
  Step(1);  // asked for; the stroke leaves its stop on the next frame
  Time::SetTimeScale(0);
  EXPECT_EQ(Step(30), 0);
  EXPECT_EQ(manager->RotationPercentage, 0);
  Time::SetTimeScale(1);
  EXPECT_EQ(Step(1), 1);
  EXPECT_GT(manager->RotationPercentage, 0);
}

TEST_F(Wipers, BecomingActiveRestsTheBladesAndTheHiddenDialTurnsThemOff) {
  dial->ToggleWindscreenWipers();
  Step(10);
  holder->SetActive(false);
  EXPECT_EQ(WindscreenWiperManager::Instance, nullptr);
  EXPECT_FALSE(DisplayCurrentButtonState::CurrentState().WipersRunning);
  holder->SetActive(true);
  EXPECT_EQ(WindscreenWiperManager::Instance, manager);
  EXPECT_EQ(manager->RotationSpeed, 0);
  EXPECT_NEAR(BladeAngle(0), 0, 1e-3);
  Step(300);
  EXPECT_EQ(manager->RotationPercentage, 0);  // speed 0: no wiper work until the dial says

  dial->ToggleWindscreenWipers();
  dialObj->SetActive(false);
  EXPECT_EQ(dial->CurMode, 0);
  EXPECT_NEAR(dialObj->GetTransform().LocalEulerAngles().z, 0, 1e-3);
  EXPECT_EQ(manager->RotationInterval, 0);
}

}  // namespace
}  // namespace tv
