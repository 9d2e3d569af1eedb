/*
 * Tests the sky clock, lighting, weather, storms and texture loading on a small world, and the
 * baked panoramas on files. SkyWorld wires a SkyboxManager to a real level catalogue and to
 * stand-alone lights, particles and sounds. A test usually calls Fly to put a level in play, sets
 * an hour or a weather, steps frames, and then reads the manager's fields, the shader values or
 * the emitters. Frames are a fixed sixtieth of a second and the random source is seeded for each
 * test, so timings and draw counts can be checked against numbers.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "content/data/ContentLoaders.h"
#include "content/scene/GameScene.h"
#include "content/sky/SkyChecks.h"
#include "content/sky/SkyPanorama.h"
#include "missions/LevelManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/loop/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PngFile.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "ui/SoundManager.h"
#include "world/SkyboxManager.h"
#include "world/WeatherManager.h"

namespace tv {
namespace {

using States = LevelManager::PlayerLevelStates;
using Weather = SkyboxManager::WeatherStates;
using Tex = SkyboxManager::Textures;
using Period = SkyboxManager::TimeOfDayPeriod;
using Sounds = SoundManager::SoundList;

// Uses TV_SOURCE_DIR when it is set and the working directory otherwise, so without the variable
// the tests must be started from the source root.
std::filesystem::path ContentDir() {
  const char* src = std::getenv("TV_SOURCE_DIR");
  return std::filesystem::path(src ? src : ".") / "content";
}

// The sky on its own: the dome and its manager, the level catalogue of content/, a sound
// manager with a source per sound, rain, splashes, lightning and two lights. Sky textures are
// tiny ones, loaded (and counted) on demand.
struct SkyWorld {
  static constexpr double Frame = 1.0 / 60.0;
  Engine engine;
  HeadlessDriver driver{engine, Frame};
  LevelManager* levels = nullptr;
  SoundManager* sounds = nullptr;
  SkyboxManager* sky = nullptr;
  Light* sun = nullptr;
  Light* fill = nullptr;
  ParticleSystem *rain = nullptr, *splash = nullptr, *bolt = nullptr;
  std::shared_ptr<Material> road = std::make_shared<Material>(Shaders::Road);
  std::map<std::string, int> loads;

  SkyWorld() {
    Scene& s = engine.GetScene();
    for (int i = 0; i < 6; ++i) {
      const std::string name = SkyboxManager::TextureResource(static_cast<Tex>(i));
      // The loader captures this to count its calls in loads, so a SkyWorld must not be moved or
      // copied once it is built. The name is captured by value because it ends with the loop pass.
      engine.GetResources().RegisterLoader<Texture2D>(name, [this, name] {
        ++loads[name];
        return Texture2D::Solid(Color::White());
      });
    }
    // Keeps creation open until the constructor ends, so the sky manager's lights, particles and
    // road material are assigned before its create hook runs.
    Scene::Batch batch(s);
    levels = s.CreateObject("Levels")->AddComponent<LevelManager>();
    auto catalogue = LoadLevelCatalogue(ContentDir() / "levels.json");
    // Fatal gtest assertions cannot be used in a constructor, so a catalogue that does not load is
    // reported by throwing.
    if (!catalogue.Ok()) throw std::runtime_error(catalogue.Error);
    levels->Levels = catalogue.Value.Levels;
    levels->LevelsPerPage = catalogue.Value.LevelsPerPage;
    sounds = s.CreateObject("Sounds")->AddComponent<SoundManager>();
    const auto clip = AudioClip::FromSamples("Quiet", std::vector<float>(480, 0.0f), 1, 48000);
    // The list is indexed by SoundList value, so it needs one source for each sound, in order.
    for (int i = 0; i < SoundManager::SoundCount; ++i) {
      auto* source = s.CreateObject("Source")->AddComponent<AudioSource>();
      source->SetClip(clip);
      sounds->SourceList.emplace_back(source);
    }
    auto particles = [&](const char* name) {
      auto* p = s.CreateObject(name)->AddComponent<ParticleSystem>();
      // Emission starts off, so an emitter found running later was switched on by the code under
      // test.
      p->Emission.Enabled = false;
      return p;
    };
    rain = particles("Rain"), splash = particles("Splash"), bolt = particles("Lightning");
    sun = s.CreateObject("Sun")->AddComponent<Light>();
    // The two lights get different strengths so the lighting test can tell that each is scaled
    // from its own starting value, 0.9 and 0.3.
    sun->Intensity = 0.9f;
    fill = s.CreateObject("Fill")->AddComponent<Light>();
    fill->Intensity = 0.3f;
    GameObject* dome = s.CreateObject("Sky Dome");
    dome->AddComponent<MeshRenderer>(Mesh::CreateSkyDome(10), std::make_shared<Material>(Shaders::Skybox));
    sky = dome->AddComponent<SkyboxManager>();
    sky->RainWorld = rain;
    sky->RainSplashControllers = {splash, nullptr};  // a missing splash system is skipped
    sky->Lightning = bolt;
    sky->RealtimeLights = {{.LightObj = sun}, {.LightObj = fill}};
    sky->RoadAtlas = road;
  }
  void Step(int frames = 1) { driver.Step(frames); }
  // Rounds instead of truncating, because the division may land just under a whole number: 20
  // seconds must give 1200 frames, not 1199.
  void Seconds(double s) { Step(static_cast<int>(std::lround(s / Frame))); }
  // A mission on `level` running (the sky works in Loading and Ingame alike).
  void Fly(int level, States state = States::Ingame) {
    levels->ActiveLevelID = level;
    levels->ActiveLevelState = state;
  }
  // The first level the predicate likes.
  template <class Pred>
  int LevelWhere(Pred p) const {
    // Starts at 1 because level 0 is the training level, which has its own weather rule. Returns
    // -1 when no level fits.
    for (int id = 1; id < static_cast<int>(levels->Levels.size()); ++id)
      if (p(id)) return id;
    return -1;
  }
  float ShaderLighting() const { return sky->CachedMaterial->GetFloat("_Lighting"); }
  float ShaderBlending() const { return sky->CachedMaterial->GetFloat("_Blending"); }
};

class Sky : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // The world w is a member and is built before SetUp, so the seed governs the draws made by the
    // test body, whatever was drawn during construction.
    Random::Shared().Seed(12345);
  }
  void TearDown() override { Log::SetEcho(true); }
  SkyWorld w;
  int StoryLevel() {
    return w.LevelWhere([&](int id) { return !w.levels->IsLevelFreeFlight(id); });
  }
};

TEST_F(Sky, TheClockPicksPeriodLightBlendAndTexturesThroughTheDay) {
  struct Case {
    float hour;
    Period period;
    float lighting, blending;
    Tex from, next;
  };
  // The values fit morning from 6 to 10, midday to 15, afternoon to 18, dusk to 21 and night to 6,
  // with the blend running from 0 to 1 across each daytime period. Light falls from 1 to 0.5 over
  // dusk and to 0.25 at midnight, then climbs to 1 at 6: at 3 it is 0.25 + 0.75 / 2 = 0.625. Night
  // holds its blend at 0 until midnight and then blends over six hours, so 3 gives 0.5.
  const Case cases[] = {
      {6, Period::Morning, 1, 0, Tex::MorningSky, Tex::MidDaySky},
      {8, Period::Morning, 1, 0.5f, Tex::MorningSky, Tex::MidDaySky},
      {10, Period::Midday, 1, 0, Tex::MidDaySky, Tex::AfternoonSky},
      {12.5f, Period::Midday, 1, 0.5f, Tex::MidDaySky, Tex::AfternoonSky},
      {16.5f, Period::Afternoon, 1, 0.5f, Tex::AfternoonSky, Tex::DuskSky},
      {19.5f, Period::Dusk, 0.75f, 0.5f, Tex::DuskSky, Tex::NightSky},
      {20.999f, Period::Dusk, 0.5f, 1, Tex::DuskSky, Tex::NightSky},
      {21, Period::Night, 0.5f, 0, Tex::NightSky, Tex::MorningSky},
      {22.5f, Period::Night, 0.375f, 0, Tex::NightSky, Tex::MorningSky},
      {0, Period::Night, 0.25f, 0, Tex::NightSky, Tex::MorningSky},
      {3, Period::Night, 0.625f, 0.5f, Tex::NightSky, Tex::MorningSky},
      {5.999f, Period::Night, 1, 1, Tex::NightSky, Tex::MorningSky},
  };
  w.Fly(StoryLevel());
  w.sky->TimeProgressionSpeed = 0;  // the clock stands, so each frame shows the hour set
  for (const Case& c : cases) {
    // Checks the calculation on its own first, then the same hour through the running manager,
    // which also has to pick the texture pair.
    const auto look = SkyboxManager::LookAt(c.hour);
    EXPECT_EQ(look.Period, c.period) << c.hour;
    EXPECT_NEAR(look.Lighting, c.lighting, 1e-3) << c.hour;
    EXPECT_NEAR(look.Blending, c.blending, 1e-3) << c.hour;
    w.sky->SetTime(c.hour);
    w.Step();
    EXPECT_EQ(w.sky->FromTexture, c.from) << c.hour;
    EXPECT_EQ(w.sky->NextTexture, c.next) << c.hour;
    EXPECT_NEAR(w.sky->LightingValue, c.lighting, 1e-3) << c.hour;
  }
}

TEST_F(Sky, TheClockRunsAnHourIn20SecondsAndRestartsAtExactlyMidnight) {
  w.Fly(StoryLevel());
  w.sky->SetTime(9);
  w.Seconds(20);
  EXPECT_NEAR(w.sky->TimeOfDay, 10, 1e-3);
  // One frame adds 1/1200 of an hour, about 0.0008, which takes 23.9999 past 24. The clock must
  // then read exactly 0.
  w.sky->SetTime(23.9999f);
  w.Step();
  EXPECT_EQ(w.sky->TimeOfDay, 0);  // not the remainder past 24
  // Outside a mission the clock stands and the menu sky shows at full light.
  w.levels->ActiveLevelState = States::Menu;
  const float at = w.sky->TimeOfDay;
  w.Step(30);
  EXPECT_EQ(w.sky->TimeOfDay, at);
  EXPECT_EQ(w.sky->FromTexture, Tex::MenuSky);
  EXPECT_EQ(w.sky->NextTexture, Tex::None);
  EXPECT_EQ(w.ShaderLighting(), 1);
  EXPECT_EQ(w.ShaderBlending(), 0);
  // The menu sky has no next sky, so the slot must be emptied instead of keeping the last
  // mission's texture.
  EXPECT_FALSE(w.sky->CachedMaterial->GetTexture("_NextTex"));
}

TEST_F(Sky, LightingAddsLightningTakesRainAndNeverFallsBelowTheFloor) {
  struct Case {
    float clock, lightning, rain, level;
  };
  // The level is clock + 0.5 * lightning - 0.3 * rain, held at 0.6 or above. Clock 1 with
  // lightning 0.4 and rain 0.5 gives 1 + 0.2 - 0.15 = 1.05. The floor applies to the sum and not
  // to the clock alone: 0.5 with lightning 0.8 gives 0.9, where raising the clock to 0.6 first
  // would give 1.
  const Case cases[] = {
      {1, 0, 0, 1},          {1, 1, 0, 1.5f},       {1, 0, 1, 0.7f},
      {0.25f, 0, 0, 0.6f},  // midnight alone would be darker than the floor
      {0.5f, 0, 0.6f, 0.6f}, {0.5f, 0.8f, 0, 0.9f}, {1, 0.4f, 0.5f, 1.05f},
  };
  for (const Case& c : cases) {
    w.sky->LightingValue = c.clock;
    w.sky->LightningStage = c.lightning;
    w.sky->CurRainStrength = c.rain;
    // Passing true pushes at once, so no frame is stepped and the clock cannot overwrite the
    // values set above.
    w.sky->UpdateLighting(true);
    EXPECT_NEAR(w.ShaderLighting(), c.level, 1e-4) << c.clock << " " << c.lightning << " " << c.rain;
    EXPECT_NEAR(w.sun->Intensity, c.level * 0.9f, 1e-4);
    EXPECT_NEAR(w.fill->Intensity, c.level * 0.3f, 1e-4);
  }
}

TEST_F(Sky, PushesWaitTheirFramesUnlessForcedAndTextureChangesForceThem) {
  w.Fly(StoryLevel());
  w.sky->SetTime(12);
  w.Step();
  // Mark the shader; count frames until each push overwrites its mark.
  auto framesUntil = [&](const char* prop) {
    w.sky->CachedMaterial->SetFloat(prop, -1);
    for (int n = 1; n <= 200; ++n) {
      w.Step();
      if (w.sky->CachedMaterial->GetFloat(prop) != -1) return n;
    }
    return -1;
  };
  // The first wait may begin anywhere in the interval, so it has only bounds. It ends on a push,
  // which makes the second wait one full interval of 10 frames, and the same holds for the
  // lighting and its 60.
  const int blend = framesUntil("_Blending");
  EXPECT_GE(blend, 1);
  EXPECT_LE(blend, 10);
  EXPECT_EQ(framesUntil("_Blending"), 10);
  EXPECT_EQ(framesUntil("_Lighting") > 0, true);
  EXPECT_EQ(framesUntil("_Lighting"), 60);
  // A new texture pair pushes both at once.
  w.sky->CachedMaterial->SetFloat("_Lighting", -1);
  w.sky->CachedMaterial->SetFloat("_Blending", -1);
  // Hour 19 lies in dusk, so the pair changes from midday and afternoon to dusk and night.
  w.sky->SetTime(19);
  w.Step();
  EXPECT_NE(w.sky->CachedMaterial->GetFloat("_Lighting"), -1);
  EXPECT_NE(w.sky->CachedMaterial->GetFloat("_Blending"), -1);
}

TEST_F(Sky, OnlyTheTwoSkiesOnShowStayLoaded) {
  w.Fly(StoryLevel());
  Resources& res = w.engine.GetResources();
  // The hours visit each period of the day and come back to morning. Each step shares one texture
  // with the step before, so one sky is released and one is loaded.
  for (float hour : {7.0f, 12.0f, 16.0f, 19.0f, 22.0f, 7.0f}) {
    w.sky->SetTime(hour);
    w.Step(3);  // the release completes a frame after it is asked for
    int loaded = 0;
    for (int i = 0; i < 6; ++i) loaded += res.IsLoaded(SkyboxManager::TextureResource(static_cast<Tex>(i)));
    EXPECT_EQ(loaded, 2) << hour;
    EXPECT_TRUE(res.IsLoaded(SkyboxManager::TextureResource(w.sky->FromTexture))) << hour;
    EXPECT_TRUE(res.IsLoaded(SkyboxManager::TextureResource(w.sky->NextTexture))) << hour;
  }
  // Morning was let go and read again when the day came round.
  EXPECT_EQ(w.loads[SkyboxManager::TextureResource(Tex::MorningSky)], 2);
}

TEST_F(Sky, RoadsSoakInTenSecondsOfFullRainAndDryInAMinute) {
  w.Fly(StoryLevel());
  // Sets the strength directly, without a weather draw, so the soaking rate is known: full rain
  // adds a tenth each second, which gives 0.5 after five seconds and 1 after ten.
  w.sky->CurRainStrength = 1;
  w.Seconds(5);
  EXPECT_NEAR(w.sky->GroundWetness, 0.5f, 0.01f);
  w.Seconds(5);
  EXPECT_NEAR(w.sky->GroundWetness, 1, 1e-4);
  // The reflection is the wetness divided by 3.5, so a soaked road reaches about 0.286.
  EXPECT_NEAR(w.road->GetFloat("_ReflectionAmount"), 1 / 3.5f, 1e-4);
  EXPECT_GT(w.road->GetTextureOffset("_BakedReflectionProbe").x, 0);  // the clouds drift on the wet road
  w.sky->CurRainStrength = 0;
  w.Seconds(30);
  EXPECT_NEAR(w.sky->GroundWetness, 0.5f, 0.01f);
  // Drying takes 60 seconds from full, and the 61 run here show that the wetness stops at 0
  // instead of going negative.
  w.Seconds(31);
  EXPECT_EQ(w.sky->GroundWetness, 0);
  EXPECT_EQ(w.road->GetFloat("_ReflectionAmount"), 0);
}

TEST_F(Sky, EachWeatherRainsWithinItsRangeAtItsRatesAndVolume) {
  struct Case {
    Weather state;
    float low, high;
  };
  const Case cases[] = {
      {Weather::Sunny, 0, 0},
      {Weather::Clear, 0, 0},
      {Weather::Cloudy, 0, 0},
      {Weather::MinRain, 0.01f, 0.2f},
      {Weather::MidRain, 0.2f, 0.4f},
      {Weather::HeavyRain, 0.4f, 0.6f},
      {Weather::ThunderStorms, 0.6f, 1},
      {static_cast<Weather>(9), 0, 0},  // not a weather: dry
  };
  w.Fly(StoryLevel());
  AudioSource* loop = w.sounds->SourceList[static_cast<size_t>(Sounds::RainLoop)].Get();
  // The strength is drawn at random within the range, so each weather is set 20 times. Rates and
  // volume are checked against the strength actually drawn: 0.5 gives 500 drops and 25 splashes a
  // second.
  for (const Case& c : cases)
    for (int draw = 0; draw < 20; ++draw) {
      w.sky->SetWeather(c.state);
      const float s = w.sky->CurRainStrength;
      EXPECT_GE(s, c.low);
      EXPECT_LE(s, c.high);
      EXPECT_EQ(w.rain->Emission.Enabled, s > 0);
      EXPECT_EQ(w.splash->Emission.Enabled, s > 0);
      if (s > 0) {
        EXPECT_NEAR(w.rain->Emission.RateOverTime, s * 1000, 1e-3);
        EXPECT_NEAR(w.splash->Emission.RateOverTime, s * 50, 1e-4);
        EXPECT_TRUE(loop->IsPlaying() || loop->Loop());
        EXPECT_NEAR(loop->Volume(), s, 1e-6);
      } else {
        EXPECT_FALSE(loop->IsPlaying());
      }
    }
}

TEST_F(Sky, TrainingIsSunnyAndFreeFlightsDrawEveryWeatherWhileStoryLevelsKeepTheirs) {
  w.Fly(0);
  // Level 0 overrides the weather asked for, so even a thunderstorm ends up sunny and dry.
  w.sky->SetWeather(Weather::ThunderStorms);
  EXPECT_EQ(w.sky->CurrentWeatherState, Weather::Sunny);
  EXPECT_EQ(w.sky->CurRainStrength, 0);

  const int free = w.LevelWhere([&](int id) { return w.levels->IsLevelFreeFlight(id); });
  ASSERT_GT(free, 0);
  w.Fly(free);
  std::map<Weather, int> seen;
  // Each SetTime in a free flight draws a weather anew. With 700 draws over seven weathers, about
  // 100 of each are expected with a spread of roughly 9, so the margin of 45 is wide while still
  // catching a weather that is left out.
  for (int i = 0; i < 700; ++i) {
    w.sky->SetTime(10);
    ++seen[w.sky->CurrentWeatherState];
  }
  EXPECT_EQ(seen.size(), 7u);
  for (const auto& [state, n] : seen) EXPECT_NEAR(n, 100, 45) << static_cast<int>(state);

  const int rainy = w.LevelWhere([&](int id) {
    return !w.levels->IsLevelFreeFlight(id) && w.levels->Levels[static_cast<size_t>(id)].Weather != Weather::Sunny;
  });
  // The catalogue may hold no story level with weather other than sunny. The search then gives -1
  // and this part is passed over.
  if (rainy > 0) {
    w.Fly(rainy);
    w.sky->SetTime(10);
    EXPECT_EQ(w.sky->CurrentWeatherState, w.levels->Levels[static_cast<size_t>(rainy)].Weather);
  }
}

TEST_F(Sky, ARetryRepeatsTheHourAndDrawsTheRainAgain) {
  w.Fly(StoryLevel());
  w.sky->SetWantedTime(17.25f);
  w.sky->SetTimeAsWanted();
  // Sixty seconds move the clock on by three hours, to about 20.25, so the reset has something to
  // undo. 17.25 is exact in binary, which allows the equality checks below.
  w.Seconds(60);
  EXPECT_GT(w.sky->TimeOfDay, 17.25f);
  w.sky->ReSetTime();
  EXPECT_EQ(w.sky->TimeOfDay, 17.25f);
  EXPECT_EQ(w.sky->CachedLastLevelTime, 17.25f);
}

TEST_F(Sky, LeavingARainyMissionStopsItsRainOverTheMenus) {
  w.Fly(StoryLevel());
  w.sky->SetWeather(Weather::HeavyRain);
  ASSERT_TRUE(w.rain->Emission.Enabled);
  // A frame inside the mission lets the manager see it running before it is left. One frame in the
  // menu must then be enough to stop the rain and its sound.
  w.Step();
  w.levels->ActiveLevelState = States::Menu;
  w.Step();
  EXPECT_FALSE(w.rain->Emission.Enabled);
  EXPECT_FALSE(w.sounds->SourceList[static_cast<size_t>(Sounds::RainLoop)]->IsPlaying());
  EXPECT_EQ(w.ShaderLighting(), 1);  // the menus in full light
}

// Strikes over many frames of a storm: how often, thunder cooldowns, two peaks each.
struct StormTally {
  // The count soonThunders holds thunders that came less than six seconds after the one before,
  // and must stay 0.
  int strikes = 0, thunders = 0, soonThunders = 0, peaksSeen = 0;
};
StormTally Storm(SkyWorld& w, float strength, int frames) {
  StormTally t;
  w.sky->CurRainStrength = strength;
  AudioSource* t1 = w.sounds->SourceList[static_cast<size_t>(Sounds::Thunder1)].Get();
  AudioSource* t2 = w.sounds->SourceList[static_cast<size_t>(Sounds::Thunder2)].Get();
  // Far enough in the past that the first thunder never counts as too soon.
  double lastThunder = -100;
  for (int f = 0; f < frames; ++f) {
    const int before = w.sky->StrikesStarted;
    // Both sources are stopped before every frame, so one found playing afterwards was started by
    // that very frame. Otherwise a long thunder would be counted again and again.
    t1->Stop(), t2->Stop();
    w.Step();
    const double now = f * SkyWorld::Frame;
    if (t1->IsPlaying() || t2->IsPlaying()) {
      ++t.thunders;
      // The small allowance covers rounding in the frame times, so a thunder exactly six seconds
      // after the last is not counted as early.
      if (now - lastThunder < 6 - 1e-6) ++t.soonThunders;
      lastThunder = now;
    }
    // StrikesStarted is a running total, so the difference gives the strikes begun in this frame.
    t.strikes += w.sky->StrikesStarted - before;
  }
  return t;
}

TEST_F(Sky, StormsStrikeAsOftenAsTheirRainAndThunderWaitsItsCooldown) {
  const int story = StoryLevel();
  w.Fly(story);
  w.sky->SetWeather(Weather::ThunderStorms);
  // Stops the clock, which would otherwise run through more than three days in each tally and keep
  // changing the sky.
  w.sky->TimeProgressionSpeed = 0;
  // The second number is the mean count of frames between strikes, and both fit 400 * (2 -
  // strength): 0.6 gives 560. Over 100000 frames that means about 250 and 179 strikes, checked to
  // within 15 percent because they fall at random.
  for (const auto& [strength, every] : {std::pair{1.0f, 400.0}, std::pair{0.6f, 560.0}}) {
    const StormTally t = Storm(w, strength, 100000);
    EXPECT_NEAR(t.strikes, 100000 / every, 0.15 * 100000 / every) << strength;
    EXPECT_GT(t.thunders, 0);
    EXPECT_LT(t.thunders, t.strikes);  // strikes inside the cooldown play no thunder
    EXPECT_EQ(t.soonThunders, 0);
  }
}

TEST_F(Sky, AStrikeFlashesTwiceAndEndsWhenTheMissionIsLeft) {
  w.Fly(StoryLevel());
  w.sky->StrikeLightning();
  EXPECT_TRUE(w.bolt->Emission.Enabled);
  int peaks = 0;
  bool rising = true;
  for (int f = 0; f < 2000 && w.bolt->Emission.Enabled; ++f) {
    w.Step();
    // A peak is the frame on which the flash turns from rising to falling. The strike starts
    // upwards, which is why rising begins as true. The limit of 2000 frames ends the loop if the
    // strike never does.
    if (rising && !w.sky->LightningUpwards) ++peaks;
    rising = w.sky->LightningUpwards;
  }
  EXPECT_EQ(peaks, 2);
  EXPECT_EQ(w.sky->LightningStage, 0);
  EXPECT_FALSE(w.bolt->Emission.Enabled);

  w.sky->StrikeLightning();
  // Two frames keep the second strike under way, so its end below comes from leaving the mission
  // and not from running out.
  w.Step(2);
  ASSERT_TRUE(w.bolt->Emission.Enabled);
  w.levels->ActiveLevelState = States::Menu;
  w.Step();
  EXPECT_FALSE(w.bolt->Emission.Enabled);
}

TEST_F(Sky, TheOlderWeatherPicksItsSkyByDaylightAndStormsOnlyInHardRain) {
  Scene& s = w.engine.GetScene();
  auto* weather = s.CreateObject("Weather")->AddComponent<WeatherManager>();
  auto* skyBox = s.CreateObject("Old Sky")->AddComponent<MeshRenderer>(Mesh::CreateSkyDome(5), nullptr);
  weather->SkyBox = skyBox;
  weather->RainWorld = w.rain;
  weather->Lightning = w.bolt;
  weather->MorningMaterial = std::make_shared<Material>();
  weather->DayMaterial = std::make_shared<Material>();
  weather->AlmostNightMaterial = std::make_shared<Material>();
  weather->NightMaterial = std::make_shared<Material>();
  // Each bound belongs to the brighter side: 0.6 still shows the morning sky and 0.3 the one
  // before night, while 0.29 is already night. The materials carry nothing and are told apart by
  // pointer alone.
  const std::pair<float, std::shared_ptr<Material>> cases[] = {{1, weather->DayMaterial},
                                                               {0.6f, weather->MorningMaterial},
                                                               {0.3f, weather->AlmostNightMaterial},
                                                               {0.29f, weather->NightMaterial}};
  for (const auto& [day, material] : cases) {
    weather->SetWeather(day, true, 0.5f);
    EXPECT_EQ(skyBox->SharedMaterial(), material) << day;
  }
  // Rain of 0.5 gives 1000 drops a second here, twice the rate SkyboxManager uses for the same
  // strength.
  EXPECT_NEAR(w.rain->Emission.RateOverTime, 1000, 1e-3);
  w.Fly(StoryLevel());
  w.sky->CurRainStrength = 0;  // only the older weather storms here
  const int before = w.sky->StrikesStarted;
  // At strength 0.5 the older weather must not flash in 20000 frames, over five minutes of play.
  // At full strength the same number of frames is the limit for its first flash.
  w.Step(20000);
  EXPECT_EQ(w.sky->StrikesStarted, before);
  EXPECT_EQ(weather->NumCompleted, 0);
  weather->SetWeather(1, true, 1);
  bool flashed = false;
  for (int f = 0; f < 20000 && !flashed; ++f) {
    w.Step();
    flashed = weather->LightningStage > 0;
  }
  EXPECT_TRUE(flashed);
  EXPECT_EQ(w.sun->Intensity, 0.9f);  // its lightning lights nothing
}

TEST(SkyPanoramas, TheBakedSkiesPassTheirCheckAndABrokenOneFailsIt) {
  // There is no fixture here, so the echo is switched off by hand and back on at the end.
  Log::SetEcho(false);
  const WorldChecks::Result baked = WorldChecks::Sky(DefaultAssetDirectory());
  EXPECT_TRUE(baked.Ok) << baked.Detail;
  // The same painting twice is the same bytes.
  EXPECT_EQ(SkyPanorama::Paint(3, 64, 32).Pixels, SkyPanorama::Paint(3, 64, 32).Pixels);

  // The process ID keeps test runs at the same time from writing into each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("tv-sky-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sky");
  // The assertion sits inside the lambda, so a failed write ends this call and marks the test
  // failed, but the test body goes on.
  auto write = [&](int i, const Image& img) { ASSERT_TRUE(WritePng(SkyPanorama::BakedFile(dir, i).string(), img)); };
  for (int i = 0; i < SkyPanorama::Count; ++i) write(i, SkyPanorama::Paint(i));
  EXPECT_TRUE(WorldChecks::Sky(dir).Ok);
  Image seam = SkyPanorama::Paint(2);
  // Blackens the last pixel of each row, so the right edge no longer matches the left edge it
  // meets when the panorama closes round the dome.
  for (int y = 0; y < seam.Height; ++y) std::fill_n(seam.At(seam.Width - 1, y), 3, uint8_t{0});
  write(2, seam);
  EXPECT_NE(WorldChecks::Sky(dir).Detail.find("at the wrap"), std::string::npos);
  // Puts the good painting back, so that the night sky written next is the one thing left for the
  // check to find.
  write(2, SkyPanorama::Paint(2));
  write(5, SkyPanorama::Paint(2));  // a bright night
  EXPECT_NE(WorldChecks::Sky(dir).Detail.find("night sky is not dark"), std::string::npos);
  std::filesystem::remove_all(dir);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace tv
