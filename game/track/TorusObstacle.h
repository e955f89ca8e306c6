#pragma once
// A torus ring: passing through its opening dresses the player in the ring's outfit. In
// obstacle mode (PlayGameMode 0) it has solid parts that kill on contact; in pickup mode
// they are switched off and the ring wears its outfit's colour.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/character/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/track/IObstacle.h"

namespace salto::game {

/// A ring is one main component (`_isParent`) that does the visual set-up when it
/// starts, and possibly further TorusObstacle components on its solid parts (under
/// `_collidersChild`) so that a hit on them is recognised as a ring hit.
///
/// Start: both effects stop; the animation controller is the one on this object or the
/// nearest parent; the trigger is this object's first collider. The main component then
/// scales the ring to (ScaleTorus, 1, ScaleTorus) and, by game mode, switches the solid
/// parts, picks the shape (`_meshTorus` entry 0 for pickup, 1 for obstacle mode) and
/// tints the renderers; the icon renderer gets the outfit's texture as "_MainTex". An
/// outfit index outside the skin table is logged with the ring's path and the tint and
/// icon are skipped.
class TorusObstacle final : public Component, public IObstacle {
  SALTO_COMPONENT(TorusObstacle)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The ring is passed: "Play", the success effect in obstacle mode, and its solid
  /// parts and trigger switch off.
  void ActivationObstacle() override;
  void DeactivationObstacle() override {}
  bool IsCriticalObstacle() const override { return false; }

  /// The outfit index this ring gives.
  std::int32_t GetMesh() const { return _playerSkin; }
  /// Once per component: the damage effect, the game manager's white flash (run on this
  /// component) and the time scale back to 1.
  void DamageAnimation();
  /// "Hit" on the ring's animation controller, if there is one.
  void ToCloseTorus();

  /// The ring's animation controller (found at start), or nullptr.
  Animator* AnimatorTorus() const { return _animatorTorus.Get(); }
  void SetAnimatorTorus(Animator* animator) { _animatorTorus = animator; }
  /// The ring has been passed.
  bool IsPassed() const { return _isActive; }
  /// The damage reaction has played.
  bool IsDamaged() const { return _isDamage; }

  void OnStart() override;

 private:
  void Restart() {}

  bool _isActive = false;
  bool _isDamage = false;
  Handle<Collider> _collider;
  Handle<Animator> _animatorTorus;
  std::vector<Handle<Renderer>> _materialTorus;
  Handle<Renderer> _materialIcon;
  std::vector<std::shared_ptr<Mesh>> _meshTorus;
  Handle<MeshFilter> _meshFilterTorus;
  std::int32_t _playerSkin = 0;
  bool _isParent = false;
  Handle<SceneObject> _collidersChild;
  Handle<ParticleSystem> _trueParticle;
  Handle<ParticleSystem> _damageParticle;
};

}  // namespace salto::game
