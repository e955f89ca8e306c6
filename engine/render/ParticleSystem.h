#pragma once
// A particle effect: particles are born by bursts and by a steady emission rate, fly
// with a start speed under gravity and drag, and change size and colour over their
// life. Simulated in scaled time in OnUpdate; drawn by a ParticleSystemRenderer on the
// same object as soft camera-facing quads.
//
// Playing: Play starts from the beginning (time 0, bursts again, the same random
// sequence: every run of an effect is identical). Stop ends emission; the particles in
// the air live out their lives unless cleared. With play-on-awake, every activation of
// the object restarts the effect from the beginning (turning the object off and on
// again replays it). A non-looping effect stops playing once its duration is over and
// its last particle has died.
//
// Shapes emit around the object's origin; the cone opens around the object's +y axis.
//
// Motion is applied when it is looked at: every step ages the particles, ends those
// whose life is over and emits the new ones at once (counts, playing and emission are
// always up to date), but the steps' motion (gravity, drag, speed, spin, each with the
// values of its own step) waits until something reads the particles (drawing, bounds,
// Particles()). The result is the same, bit for bit; a run that draws nothing (headless)
// does not move particles nobody sees.

#include <cstdint>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Color.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

namespace salto {

enum class ParticleSpace : std::uint8_t { Local, World };
enum class ParticleShape : std::uint8_t { Point, Sphere, Hemisphere, Cone };

/// Most live particles one system may hold, and the most it may emit per second or per burst.
inline constexpr int kMaxParticles = 10000;

/// `count` particles at `time` seconds into each run (each loop).
struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
  static void Reflect(FieldBuilder<ParticleBurst>& f) {
    f.Add("time", &ParticleBurst::time);
    f.Add("count", &ParticleBurst::count, Range{0, kMaxParticles});
  }
};

/// One live particle. Position and velocity are in the simulation space.
struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float startSize = 0.1f;
  Color startColor = Color::White();
  float rotation = 0.0f;  ///< degrees, about the view axis
  float spin = 0.0f;      ///< degrees per second
  std::uint64_t moved = 0;  ///< the system's bookkeeping: the first step whose motion is still to apply
};

class ParticleSystem final : public Component {
  SALTO_COMPONENT(ParticleSystem)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Starts from the beginning unless already playing.
  void Play();
  /// Stops emitting and rewinds (the next Play starts over); `clear` also removes the
  /// particles in the air.
  void Stop(bool clear = false);
  /// Removes every particle; playing and emission are unchanged.
  void Clear();
  /// Emits `count` particles now, whether playing or not.
  void Emit(int count);
  /// Advances the effect by `seconds` (OnUpdate calls it with the scaled frame step).
  void Simulate(float seconds);

  bool IsPlaying() const { return _playing; }
  bool IsEmitting() const { return _emitting; }
  /// Seconds since the current run started (wraps with each loop).
  float PlaybackTime() const { return _time; }
  std::size_t ParticleCount() const { return _particles.size(); }
  /// The live particles, moved up to now.
  const std::vector<Particle>& Particles() const;

  /// Where particle i is in the world now.
  Vec3 WorldPosition(const Particle& p) const;
  /// Size and colour of a particle at its age (sRGB colour).
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;
  /// Box around the live particles in world space (empty with none).
  Bounds WorldBounds() const;

  // Settings (reflected under the same names with a leading underscore).
  float duration = 1.0f;  ///< seconds of one run
  bool looping = false;
  bool playOnAwake = true;
  Vec2 startLifetime{0.8f, 1.2f};  ///< seconds, random in [x, y]
  Vec2 startSpeed{1.0f, 2.0f};     ///< metres per second
  Vec2 startSize{0.1f, 0.2f};      ///< metres
  Vec2 startSpin{0.0f, 0.0f};      ///< degrees per second
  Color startColor = Color::White();
  Color startColorAlt = Color::White();   ///< start colours are random blends of the two
  Color endTint{1.0f, 1.0f, 1.0f, 0.0f};  ///< colour over life: start × (white → endTint)
  Vec2 sizeOverLifetime{1.0f, 1.0f};      ///< size multiplier at birth, at death
  float gravity = 0.0f;                   ///< multiple of 9.81 m/s² downwards
  float drag = 0.0f;                      ///< fraction of speed lost per second
  ParticleSpace space = ParticleSpace::Local;
  float emissionRate = 10.0f;  ///< particles per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 500;
  ParticleShape shape = ParticleShape::Sphere;
  float shapeRadius = 0.1f;
  float coneAngle = 25.0f;  ///< degrees from the cone's axis
  std::uint32_t seed = 1;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnUpdate() override;

 private:
  /// One step's motion, with what it depends on as it was in that step.
  struct Motion {
    float seconds = 0.0f;
    Vec3 gravity{0.0f};  ///< the acceleration, in the simulation space
    float keep = 1.0f;   ///< the share of speed that drag leaves
  };

  void EmitOne();
  void FireBursts(float from, float to);
  /// The number of the next step's motion.
  std::uint64_t StepsTaken() const { return _firstMotion + _motions.size(); }
  /// Applies the motion still pending to every particle.
  void Move() const;
  /// Forgets the motions that no live particle still has to apply.
  void ForgetAppliedMotions();

  bool _playing = false;
  bool _emitting = false;
  float _time = 0.0f;
  float _emitDebt = 0.0f;
  mutable std::vector<Particle> _particles;  ///< moved only when looked at (see above)
  mutable std::vector<Motion> _motions;      ///< steps _firstMotion… whose motion some particle has yet to apply
  mutable std::uint64_t _firstMotion = 0;
  Random _random;
};

template <>
struct EnumNames<ParticleSpace> {
  static constexpr std::array<EnumEntry<ParticleSpace>, 2> Get() {
    return {{{ParticleSpace::Local, "Local"}, {ParticleSpace::World, "World"}}};
  }
};
template <>
struct EnumNames<ParticleShape> {
  static constexpr std::array<EnumEntry<ParticleShape>, 4> Get() {
    return {{{ParticleShape::Point, "Point"},
             {ParticleShape::Sphere, "Sphere"},
             {ParticleShape::Hemisphere, "Hemisphere"},
             {ParticleShape::Cone, "Cone"}}};
  }
};

}  // namespace salto
