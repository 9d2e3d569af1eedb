#pragma once
#include <cstdint>

namespace tv {

// The frame loop's clocks. Game time is scaled by the time scale and clamped per frame to the
// maximum frame duration; real time is neither.
struct TimeState {
  double RealTime = 0;  // seconds since the engine started
  float RealDelta = 0;  // unclamped real duration of the last frame
  float Delta = 0;      // game time of this frame
  double GameTime = 0;
  float FixedDelta = 0.02f;  // physics step length, never changes with the time scale
  float TimeScale = 1.0f;
  float MaxDelta = 1.0f / 3.0f;
  int TargetFrameRate = -1;  // -1: the platform default
  int64_t FrameCount = 0;    // the current frame's number, from 0, monotonic across scenes
  double SceneLoadGameTime = 0;
  double PhysicsAccumulator = 0;
  bool InPhysicsStep = false;
};

// Read access for game code (the running engine's clocks).
class Time {
 public:
  // Inside a physics step this is the step length.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static float MaximumDeltaTime();
  static double RealtimeSinceStartup();
  static double GameTime();
  static int64_t FrameCount();
  static double TimeSinceLevelLoad();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace tv
