/*
 * Runs particles on the CPU from birth to death. Play and Stop set the flags that Simulate reads;
 * Simulate moves the live particles, then emits new ones, then rebuilds the bounds, so a newborn
 * first moves on the next step. Emit and Clear change the particles at once, but the bounds follow
 * only at the next Simulate with a positive dt.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/render/QualitySettings.h"
#include "platform/scene/GameObject.h"

namespace tv {

void ParticleSystem::OnActivate() {
  if (PlayOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  // The clock restarts after a stop or once the duration has run out; calling Play while still
  // emitting leaves it running.
  if (!playing_ || !emitting_) time_ = 0;
  playing_ = true;
  emitting_ = true;
  if (withChildren)
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>())
      if (p != this) p->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  playing_ = false;
  emitting_ = false;
  // Drops the owed fraction so that a later Play starts afresh.
  emitDebt_ = 0;
  if (clear) particles_.clear();
  if (withChildren)
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  if (withChildren)
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Clear(false);
}

int ParticleSystem::EffectiveMaxParticles() const {
  return std::max(0, static_cast<int>(std::lround(MaxParticles * QualitySettings::Current().ParticleBudget)));
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // At the budget new particles are dropped; old ones are not replaced.
  if (static_cast<int>(particles_.size()) >= EffectiveMaxParticles()) return;
  Particle p;
  Vector3 localPos, localDir{0, 0, 1};
  switch (Shape.Shape) {
    case ShapeModule::ShapeType::Cone: {
      float a = rng_.Range(0.0f, 2.0f * Mathf::Pi);
      // The square root spreads points evenly over the disc: a draw of 0.25 lands at half the
      // radius.
      float r = std::sqrt(rng_.Value()) * Shape.Radius;
      localPos = {std::cos(a) * r, std::sin(a) * r, 0};
      // Directions spread with the distance from the axis, like a cone's surface lines.
      float spread = std::tan(Mathf::Clamp(Shape.Angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
      // The tilt grows from 0 on the axis to the full angle at the rim. With no radius a random
      // share is used, so the cone is still filled.
      float k = Shape.Radius > 0 ? r / Shape.Radius : rng_.Value();
      localDir = Vector3(std::cos(a) * spread * k, std::sin(a) * spread * k, 1).Normalized();
      break;
    }
    case ShapeModule::ShapeType::Box:
      localPos = {rng_.Range(-0.5f, 0.5f) * Shape.BoxSize.x, rng_.Range(-0.5f, 0.5f) * Shape.BoxSize.y,
                  rng_.Range(-0.5f, 0.5f) * Shape.BoxSize.z};
      break;
    case ShapeModule::ShapeType::Sphere: {
      Vector3 d = rng_.InsideUnitSphere();
      localDir = d.Normalized();
      // A point exactly at the centre has no direction of its own.
      if (localDir == Vector3::Zero()) localDir = Vector3::Up();
      localPos = d * Shape.Radius;
      break;
    }
  }
  if (Space == SimulationSpace::World) {
    const Transform& t = GetTransform();
    // World particles pass through the transform once, at birth, and stay behind when the emitter
    // moves; local ones keep following it.
    p.Position = t.TransformPoint(localPos);
    p.Velocity = t.TransformDirection(localDir) * StartSpeed;
  } else {
    p.Position = localPos;
    p.Velocity = localDir * StartSpeed;
  }
  p.Lifetime = std::max(StartLifetime, 1e-3f);
  p.Size = StartSize;
  p.Tint = StartColor;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  // The negated test also catches NaN, which dt <= 0 would let through.
  if (!(dt > 0)) return;  // paused (or a bad delta): frozen
  // Age and move.
  Vector3 g{0, -9.81f * GravityModifier, 0};
  // Local velocities need gravity in local axes, or a tilted emitter's particles would fall
  // sideways.
  if (Space == SimulationSpace::Local) g = GetTransform().InverseTransformDirection(g);
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.Age += dt;
    if (p.Age >= p.Lifetime) continue;
    p.Velocity += g * dt;
    p.Position += p.Velocity * dt;
    // Survivors are packed forward in order; w never passes i, so no unread particle is
    // overwritten.
    particles_[w++] = p;
  }
  particles_.resize(w);
  // Emit.
  if (playing_ && emitting_) {
    float emitFor = dt;
    time_ += dt;
    if (!Looping && time_ >= Duration) {
      // Only the part of the step inside the duration emits: at time 4.9 of 5, a dt of 0.3 leaves
      // 0.1.
      emitFor = std::max(0.0f, dt - (time_ - Duration));
      emitting_ = false;
    }
    if (Emission.Enabled && Emission.RateOverTime > 0) {
      // Carries fractions between steps: rate 10 and dt 0.25 owe 2.5, so 2 are emitted, and the
      // next step owes 3.
      emitDebt_ += Emission.RateOverTime * emitFor;
      int n = static_cast<int>(emitDebt_);
      // Subtracted before the cap, so particles cut by it are not owed later.
      emitDebt_ -= n;
      // A frame-time spike never floods the system past its budget in one go.
      n = std::min(n, EffectiveMaxParticles());
      Emit(n);
    } else {
      emitDebt_ = 0;
    }
  }
  // A finished one-shot counts as playing until its last particle dies.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
  // Bounds.
  if (particles_.empty()) {
    bounds_ = Bounds(GetTransform().Position(), Vector3::Zero());
    return;
  }
  const Transform& t = GetTransform();
  auto world = [&](const Vector3& p) { return Space == SimulationSpace::World ? p : t.TransformPoint(p); };
  Vector3 mn = world(particles_[0].Position), mx = mn;
  float maxSize = 0;
  for (const Particle& p : particles_) {
    Vector3 q = world(p.Position);
    mn = Vector3::Min(mn, q);
    mx = Vector3::Max(mx, q);
    maxSize = std::max(maxSize, p.Size);
  }
  // Positions are quad centres, so the box grows by half the largest size.
  Vector3 pad = Vector3::One() * (maxSize * 0.5f);
  bounds_.SetMinMax(mn - pad, mx + pad);
}

Bounds ParticleSystem::WorldBounds() const { return bounds_; }

}  // namespace tv
