#pragma once
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/Renderer.h"

namespace tv {

// A CPU particle emitter drawn as camera-facing quads with its material. It runs on game time:
// the render system advances it every frame by the frame's game time, so a pause freezes it.
class ParticleSystem : public Renderer {
 public:
  struct EmissionModule {
    bool Enabled = true;
    float RateOverTime = 10.0f;  // particles per second
  };
  struct ShapeModule {
    enum class ShapeType { Cone, Box, Sphere };
    ShapeType Shape = ShapeType::Cone;
    float Angle = 25.0f;       // cone half-angle, degrees; particles leave along local +z
    float Radius = 1.0f;       // cone base and sphere radius
    Vector3 BoxSize{1, 1, 1};  // box: random point inside, moving along local +z
  };
  enum class SimulationSpace { Local, World };
  struct Particle {
    Vector3 Position;  // in the simulation space
    Vector3 Velocity;
    float Age = 0;
    float Lifetime = 1;
    float Size = 1;
    Color Tint;
  };

  float Duration = 5.0f;
  bool Looping = true;
  bool PlayOnAwake = true;
  float StartLifetime = 5.0f;
  float StartSpeed = 5.0f;
  float StartSize = 1.0f;
  Color StartColor = Color::White();
  float GravityModifier = 0.0f;  // times 9.81 m/s^2 downwards
  int MaxParticles = 1000;       // scaled by the quality preset's particle budget
  SimulationSpace Space = SimulationSpace::World;
  // 0 draws round billboards; above 0 streaks along the motion, longer by speed times this (rain).
  float StretchWithVelocity = 0.0f;
  EmissionModule Emission;
  ShapeModule Shape;

  // Starts emitting (from the start of its duration when stopped); with children, every
  // particle system below it too.
  void Play(bool withChildren = true);
  // Stops emitting; live particles run out their lifetime unless clear is set.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emitting, or (once a non-looping duration is over) still showing particles.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return playing_ && emitting_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  float PlaybackTime() const { return time_; }
  int EffectiveMaxParticles() const;

  // Emits count particles now, playing or not.
  void Emit(int count);
  // Advances by dt seconds of game time (the render system calls this each frame).
  void Simulate(float dt);

  Bounds WorldBounds() const override;
  bool IsEmpty() const override { return particles_.empty(); }

  void OnActivate() override;

 private:
  void EmitOne();
  std::vector<Particle> particles_;
  Random rng_{0x2545F491u};
  float time_ = 0;
  float emitDebt_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  Bounds bounds_;
};

}  // namespace tv
