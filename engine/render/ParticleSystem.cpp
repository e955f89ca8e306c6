/*
 * Keeps a particle's life and its motion apart: Simulate ages, removes and emits at once, but only
 * queues the step's motion in _motions, which Move applies when Particles() is read. Steps are
 * numbered from _firstMotion, and a particle's `moved` is the first step it still has to apply, so
 * the difference of the two is its index in the queue. Trimming the queue relies on particles
 * staying in birth order, so they may only be appended at the back and erased without reordering.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto {
namespace {
constexpr float kGravity = 9.81f;
/// Pending motions past this many are applied at once, so that memory stays bounded
/// whatever the particles' lifetimes.
constexpr std::size_t kMaxPendingMotions = 1024;
/// Applied motions are forgotten in batches of at least this many.
constexpr std::size_t kForgetBatch = 32;
}  // namespace

void ParticleSystem::Reflect(FieldBuilder<Component>& f) {
  f.Add("_duration", &ParticleSystem::duration);
  f.Add("_looping", &ParticleSystem::looping);
  f.Add("_playOnAwake", &ParticleSystem::playOnAwake);
  f.Add("_startLifetime", &ParticleSystem::startLifetime);
  f.Add("_startSpeed", &ParticleSystem::startSpeed);
  f.Add("_startSize", &ParticleSystem::startSize);
  f.Add("_startSpin", &ParticleSystem::startSpin);
  f.Add("_startColor", &ParticleSystem::startColor);
  f.Add("_startColorAlt", &ParticleSystem::startColorAlt);
  f.Add("_endTint", &ParticleSystem::endTint);
  f.Add("_sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  f.Add("_gravity", &ParticleSystem::gravity);
  f.Add("_drag", &ParticleSystem::drag);
  f.Add("_simulationSpace", &ParticleSystem::space);
  f.Add("_emissionRate", &ParticleSystem::emissionRate, Range{0, kMaxParticles});
  f.Add("_bursts", &ParticleSystem::bursts, MaxCount{64});
  f.Add("_maxParticles", &ParticleSystem::maxParticles, Range{0, kMaxParticles});
  f.Add("_shape", &ParticleSystem::shape);
  f.Add("_shapeRadius", &ParticleSystem::shapeRadius);
  f.Add("_coneAngle", &ParticleSystem::coneAngle);
  f.Add("_seed", &ParticleSystem::seed);
}

void ParticleSystem::Play() {
  // After emission ends, _playing stays true until the last particle dies, and Play does nothing
  // in that time. To restart at once, call Stop first, as OnActivate does.
  if (_playing) return;
  _playing = true;
  _emitting = true;
  _time = 0.0f;
  _emitDebt = 0.0f;
  // Emit draws from this same generator, so emitting by hand during a run shifts the random values
  // of later particles.
  _random.Seed(seed);
}

void ParticleSystem::Stop(bool clear) {
  _playing = false;
  _emitting = false;
  _time = 0.0f;
  _emitDebt = 0.0f;
  if (clear) Clear();
}

void ParticleSystem::Clear() {
  _particles.clear();
  ForgetAppliedMotions();
}

const std::vector<Particle>& ParticleSystem::Particles() const {
  Move();
  return _particles;
}

void ParticleSystem::Move() const {
  if (_motions.empty()) return;
  const std::uint64_t now = StepsTaken();
  for (Particle& p : _particles) {
    // With _firstMotion 10 and three queued motions, `now` is 13; a particle whose `moved` is 12
    // applies only the motion at index 2.
    for (std::uint64_t step = p.moved; step < now; ++step) {
      const Motion& m = _motions[static_cast<std::size_t>(step - _firstMotion)];
      // Velocity is updated first and the position then uses the new value: from rest, 0.1 s at
      // -9.81 gives a velocity of -0.981 and a move of -0.0981. Swapping the lines would change
      // every path.
      p.velocity = (p.velocity + m.gravity * m.seconds) * m.keep;
      p.position += p.velocity * m.seconds;
      p.rotation += p.spin * m.seconds;
    }
    p.moved = now;
  }
  _firstMotion = now;
  _motions.clear();
}

void ParticleSystem::ForgetAppliedMotions() {
  if (_particles.empty()) {
    // Read before the queue is cleared, because StepsTaken includes its size; the other way round
    // the step numbers would fall back.
    _firstMotion = StepsTaken();
    _motions.clear();
    return;
  }
  // Particles are kept in the order they were born, so the first one has the most to apply.
  const auto applied = static_cast<std::size_t>(_particles.front().moved - _firstMotion);
  // Erasing at the front shifts the remaining motions, so it waits for a batch, unless everything
  // is applied and nothing is left to shift.
  if (applied >= kForgetBatch || applied == _motions.size()) {
    _motions.erase(_motions.begin(), _motions.begin() + static_cast<std::ptrdiff_t>(applied));
    _firstMotion += applied;
  }
}

void ParticleSystem::Emit(int count) {
  // Stops at the cap: a count beyond it (code may pass any) costs nothing more.
  for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(_particles.size()) >= maxParticles) return;
  // Accepts the bounds in either order: (2, 1) gives the same range as (1, 2).
  auto range = [&](const Vec2& r) { return _random.Range(std::min(r.x, r.y), std::max(r.x, r.y)); };
  // A direction uniformly on the unit sphere.
  const float z = _random.Range(-1.0f, 1.0f);
  const float phi = _random.Range(0.0f, 2.0f * math::kPi);
  const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
  Vec3 direction(s * std::cos(phi), z, s * std::sin(phi));
  Vec3 position(0.0f);
  switch (shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Sphere:
      // Volume grows with the cube of the radius, so the cube root spreads particles evenly: a
      // random value of 0.125 lands at half the radius, leaving an eighth of them in the inner
      // half.
      position = direction * (shapeRadius * std::cbrt(_random.Value()));
      break;
    case ParticleShape::Hemisphere:
      direction.y = std::abs(direction.y);
      position = direction * (shapeRadius * std::cbrt(_random.Value()));
      break;
    case ParticleShape::Cone: {
      const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * math::kDegToRad);
      // Uniform in the cosine rather than the angle, so directions cover the cone's cap evenly. At
      // 25 degrees the cosine runs from about 0.906 to 1.
      const float cy = _random.Range(std::min(cosMax, 1.0f), 1.0f);
      const float sy = std::sqrt(std::max(0.0f, 1.0f - cy * cy));
      direction = Vec3(sy * std::cos(phi), cy, sy * std::sin(phi));
      // The square root spreads the starts evenly over the base disc. Sharing phi with the
      // direction makes each particle lean outwards from where it starts.
      const float r = shapeRadius * std::sqrt(_random.Value());
      position = Vec3(r * std::cos(phi), 0.0f, r * std::sin(phi));
      break;
    }
  }
  Particle p;
  const float speed = range(startSpeed);
  // The floor keeps the lifetime above zero, since SizeOf and ColorOf divide by it.
  p.lifetime = std::max(range(startLifetime), 1e-3f);
  p.startSize = range(startSize);
  p.startColor = Lerp(startColor, startColorAlt, _random.Value());
  p.spin = range(startSpin);
  p.rotation = _random.Range(0.0f, 360.0f);
  if (space == ParticleSpace::World) {
    const Transform& t = GetTransform();
    // The object's pose is used once, at birth; later movement of the object does not carry
    // world-space particles along.
    p.position = t.TransformPoint(position);
    p.velocity = t.TransformDirection(direction) * speed;
  } else {
    p.position = position;
    p.velocity = direction * speed;
  }
  // Skips the motions already queued, which belong to steps before this particle was born.
  p.moved = StepsTaken();
  _particles.push_back(p);
}

void ParticleSystem::FireBursts(float from, float to) {
  for (const ParticleBurst& b : bursts) {
    // The half-open test fires a burst on a slice boundary once: time 0.5 belongs to [0.5, 0.6),
    // not to [0.4, 0.5).
    if (b.time >= from && b.time < to) Emit(b.count);
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (seconds < 0.0f) return;
  // Existing particles age and move first, so newborns start at age 0. The motion is
  // noted with this step's gravity (turned into the object's space as it is now) and drag.
  if (!_particles.empty()) {
    Vec3 gravityAcceleration(0.0f, -kGravity * gravity, 0.0f);
    if (space == ParticleSpace::Local)
      gravityAcceleration = GetTransform().InverseTransformDirection(gravityAcceleration);
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. Over 0.6 s the formula gives -0.2, and the
    // clamp makes that a stop instead of a reversal.
    _motions.push_back({seconds, gravityAcceleration, std::max(0.0f, 1.0f - drag * seconds)});
    for (Particle& p : _particles) p.age += seconds;
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (_motions.size() > kMaxPendingMotions) Move();
    // Follows the removal of dead particles, since a younger front particle may free more motions.
    ForgetAppliedMotions();
  }

  if (_emitting) {
    // A step may cross the end of a run (and, looping, the start of the next ones);
    // bursts fire when their time falls in [start of the slice, end of the slice).
    const float run = std::max(duration, 1e-3f);
    float from = _time;
    float remaining = seconds;
    while (_emitting && remaining > 0.0f) {
      // With a looping 1 s run, a 0.3 s step from 0.9 is cut into [0.9, 1) and [0, 0.2).
      const float step = std::min(remaining, run - from);
      const float to = from + step;
      FireBursts(from, to);
      // Fractions carry over to later steps: rate 10 over 0.25 s gives 2.5, so two are emitted and
      // 0.5 stays. Particles refused by the cap are not owed later.
      _emitDebt += emissionRate * step;
      const int n = static_cast<int>(_emitDebt);
      _emitDebt -= static_cast<float>(n);
      Emit(n);
      remaining -= step;
      from = to;
      if (from >= run) {
        if (!looping) {
          _emitting = false;
          break;
        }
        from = 0.0f;
      }
    }
    _time = from;
  }
  if (_playing && !_emitting && _particles.empty()) _playing = false;
}

void ParticleSystem::OnUpdate() {
  // Particles left by Stop without clearing, or emitted by hand, still age and die while the
  // effect is not playing.
  if (_playing || !_particles.empty()) Simulate(Time::DeltaTime());
}

void ParticleSystem::OnActivate() {
  if (!playOnAwake) return;
  Stop(true);
  Play();
}

void ParticleSystem::OnDeactivate() { Stop(true); }

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return space == ParticleSpace::World ? p.position : GetTransform().TransformPoint(p.position);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float t = math::Clamp01(p.age / p.lifetime);
  return p.startSize * math::Lerp(sizeOverLifetime.x, sizeOverLifetime.y, t);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const float t = math::Clamp01(p.age / p.lifetime);
  const Color tint = Lerp(Color::White(), endTint, t);
  return {p.startColor.r * tint.r, p.startColor.g * tint.g, p.startColor.b * tint.b, p.startColor.a * tint.a};
}

Bounds ParticleSystem::WorldBounds() const {
  Bounds b;
  for (const Particle& p : Particles()) {
    const Vec3 w = WorldPosition(p);
    // A quad's corners lie about 0.71 of its size from the centre at any rotation, so the full
    // size is enough margin.
    const float r = SizeOf(p);
    b.Encapsulate(w - Vec3(r));
    b.Encapsulate(w + Vec3(r));
  }
  return b;
}

}  // namespace salto
