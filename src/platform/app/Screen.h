#pragma once

namespace tv {

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// The display as the game sees it. The desktop window (or the test) writes it; the game reads
// it and sets the rotation and sleep flags, which a phone host would honour.
class Screen {
 public:
  static constexpr int NeverSleep = -1;
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
  static ScreenOrientation Orientation();
  static void SetOrientation(ScreenOrientation o);
  static bool AutorotateToLandscapeLeft();
  static bool AutorotateToLandscapeRight();
  static void SetAutorotateToLandscapeLeft(bool v);
  static void SetAutorotateToLandscapeRight(bool v);
  static int SleepTimeout();
  static void SetSleepTimeout(int v);
  static bool FullScreen();
  static void SetFullScreen(bool v);
  static void Reset();  // tests
};

}  // namespace tv
