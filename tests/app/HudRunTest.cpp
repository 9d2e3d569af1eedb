/*
 * Checks how a window size is read from text and how the options of a HUD run are accepted or
 * refused. Both functions are called directly, without starting a game.
 */
#include <gtest/gtest.h>

#include "app/AppOptions.h"
#include "app/HudRun.h"

using namespace tv;

TEST(HudRun, WindowSizesAndTheirRefusals) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  const Case cases[] = {{"1280x720", true, 1280, 720},
                        {"2400x1080", true, 2400, 1080},
                        {"320x320", true, 320, 320},
                        {"1024X768", false, 0, 0},
                        {"1024x", false, 0, 0},
                        {"x768", false, 0, 0},
                        {"100x100", false, 0, 0},
                        {"9000x720", false, 0, 0},
                        {"1280x720x1", false, 0, 0},
                        {"-1280x720", false, 0, 0},
                        {"", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int w = 0, h = 0;
    // Width and height are compared only for accepted texts, so their values after a refusal are
    // left open.
    EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok);
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
  AppOptions o;
  o.Size = "big";
  EXPECT_NE(CheckHudRunOptions(o), "");
  o.Size = "1024x768";
  EXPECT_EQ(CheckHudRunOptions(o), "");
  // The size is still the valid 1024x768, so this refusal can come only from the folder.
  o.Screenshots = "no-such-folder/for-the-hud-run";
  EXPECT_NE(CheckHudRunOptions(o).find("is not a folder"), std::string::npos);
}
