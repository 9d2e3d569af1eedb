/*
 * Pins the numbers that decide what a hit does to a part. For turns a multiplier and a crashed
 * flag into two thresholds, Decide weighs a hit against them and the weak and unbreakable flags,
 * and SeparationMessage words the log line. All are called without an object, so no scene is
 * needed.
 */
#include <gtest/gtest.h>

#include "flight/PartDamage.h"

using namespace tv;

TEST(PartDamage, ThresholdsByDifficultyAndAfterACrash) {
  // Before a crash the rows fit Break = 7000 + 500 * multiplier, so 25 gives 19500, with Explode
  // 3000 higher. After a crash the multiplier no longer counts: 7000 and 10000.
  struct Case {
    float multiplier;
    bool crashed;
    float brk, explode;
  } cases[] = {
      {25, false, 19500, 22500}, {50, false, 32000, 35000}, {100, false, 57000, 60000},
      {25, true, 7000, 10000},   {100, true, 7000, 10000},  {0.5f, false, 7250, 10250},
  };
  for (const Case& c : cases) {
    auto t = PartDamage::For(c.multiplier, c.crashed);
    EXPECT_FLOAT_EQ(t.Break, c.brk) << c.multiplier << c.crashed;
    EXPECT_FLOAT_EQ(t.Explode, c.explode) << c.multiplier << c.crashed;
  }
}

TEST(PartDamage, OutcomeOfAHit) {
  const auto normal = PartDamage::For(50, false);
  const auto crashed = PartDamage::For(50, true);
  // Limits are inclusive. A weak part has its own limit of 4000, which applies even when it is
  // unbreakable, and its break is not logged. Its explosion still needs the Explode threshold:
  // 40000 passes 35000, 4000 does not.
  struct Case {
    float m;
    PartDamage::Thresholds t;
    bool weak, unbreakable;
    bool crash, brk, log, explode;
    const char* what;
  } cases[] = {
      {31999, normal, false, false, false, false, false, false, "just below the break threshold"},
      {32000, normal, false, false, false, true, true, false, "breaks off"},
      {35000, normal, false, false, false, true, true, true, "breaks and explodes"},
      {3999, normal, true, false, false, false, false, false, "a light touch on a weak tip"},
      {4000, normal, true, false, true, true, false, false, "weak tip crashes"},
      {40000, normal, true, false, true, true, false, true, "weak tip, hard"},
      {1e6f, normal, false, true, false, false, false, false, "unbreakable never comes off"},
      {3999, normal, true, true, false, false, false, false, "unbreakable weak, light"},
      {4000, normal, true, true, true, true, false, false, "unbreakable weak crashes"},
      {7000, crashed, false, false, false, true, true, false, "after a crash everything falls apart"},
      {10000, crashed, false, false, false, true, true, true, "after a crash, explosions"},
      {6999, crashed, false, false, false, false, false, false, "after a crash, below 7000"},
  };
  for (const Case& c : cases) {
    auto o = PartDamage::Decide(c.m, c.t, c.weak, c.unbreakable);
    EXPECT_EQ(o.Crash, c.crash) << c.what;
    EXPECT_EQ(o.Break, c.brk) << c.what;
    EXPECT_EQ(o.LogSeparation, c.log) << c.what;
    EXPECT_EQ(o.Explode, c.explode) << c.what;
  }
}

TEST(PartDamage, SeparationMessageNamesOnlyTheKnownParts) {
  // An unknown or empty name still yields the suffix, leading space included.
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"Front_Landing_Gear", "前起落架 分离!"}, {"Front Wheel", "前轮 分离!"}, {"Rear_Plane_Half", "后半机 分离!"},
      {"Right_Landing_Gear", "右起落架 分离!"}, {"WingLeft", " 分离!"},        {"", " 分离!"},
  };
  for (const Case& c : cases) EXPECT_EQ(PartDamage::SeparationMessage(c.name), c.want) << c.name;
}
