#include "content/aircraft/AircraftShape.h"

namespace tv {

namespace {
const TrainerLayout kTrainer = {
    .Fuselage = {1.2f, 1.4f, 3.0f},
    .Nose = {.At = {0, -0.05f, 2.5f}, .Size = {1.1f, 1.2f, 2.0f}},
    .Rear = {.At = {0, 0.1f, -3.1f}, .Size = {0.8f, 0.9f, 3.2f}},
    .LeftWing = {.At = {-3.1f, 0.75f, 0.3f}, .Size = {5.0f, 0.2f, 1.5f}},  // high wing
    .LeftTailplane = {.At = {-1.0f, 0.25f, -4.4f}, .Size = {1.6f, 0.12f, 0.8f}},
    .Fin = {.At = {0, 1.0f, -4.4f}, .Size = {0.12f, 1.3f, 1.0f}},
    .PropellerOnNose = {0, 0, 1.1f},
    .LeftMainGear = {-1.2f, -0.9f, -0.3f},
    .NoseGear = {0, -0.9f, 2.3f},
    .WheelOnLeg = {0, -0.5f, 0},
    .WheelRadius = 0.4f,
    .CentreOfMass = {0, -0.1f, 0.3f},
    .ViewFront = {0, 1.35f, 1.9f},    // over the nose, ahead of the high wing
    .ViewWing = {7.0f, 2.2f, -2.0f},  // out past the right tip
    .ViewSky = {0, 25, -30},
    .CameraYAdjust = 2.5f,
    .CameraOrbitRadius = 14,
};

const AircraftShape kShapes[AircraftShapes::Count] = {
    // 0: light single-prop trainer, high wing (its overall proportions; drawn from its layout)
    {.Length = 8, .Width = 1.3f, .Span = 11, .Chord = 1.5f, .WingY = 0.75f, .Layout = &kTrainer},
    // 1: four-engine jumbo
    {.Length = 64, .Width = 6.2f, .Span = 60, .Chord = 9, .WingY = -1.6f, .Props = false},
    // 2: floatplane
    {.Length = 11, .Width = 1.4f, .Span = 14, .Chord = 1.8f, .WingY = 0.9f},
    // 3: superjumbo
    {.Length = 72, .Width = 7.0f, .Span = 78, .Chord = 11, .WingY = -1.8f, .Props = false},
    // 4: jumbo variant
    {.Length = 68, .Width = 6.4f, .Span = 62, .Chord = 9.5f, .WingY = -1.6f, .Props = false},
    // 5: twin-jet narrow-body
    {.Length = 36, .Width = 3.8f, .Span = 34, .Chord = 5, .WingY = -1.2f, .Props = false},
    // 6: flying wing
    {.Length = 20, .Width = 2.4f, .Span = 36, .Chord = 11, .WingY = 0, .Props = false, .FlyingWing = true},
    // 7: twin-prop amphibian
    {.Length = 19, .Width = 2.4f, .Span = 29, .Chord = 3, .WingY = 1.4f},
    // 8: business twin-jet
    {.Length = 21, .Width = 2.2f, .Span = 19, .Chord = 3, .WingY = -0.6f, .Props = false},
    // 9: cargo freighter, high wing
    {.Length = 44, .Width = 5.5f, .Span = 46, .Chord = 6, .WingY = 2.4f},
    // 10: fast jet
    {.Length = 18, .Width = 2.0f, .Span = 13, .Chord = 4, .WingY = -0.4f, .Props = false},
    // 11: aerobatic single-prop
    {.Length = 7.5f, .Width = 1.1f, .Span = 8.5f, .Chord = 1.4f, .WingY = -0.3f},
};
}  // namespace

const AircraftShape& AircraftShapes::Of(int id) {
  static const AircraftShape none{};
  if (id < 0 || id >= Count) return none;
  return kShapes[id];
}

}  // namespace tv
