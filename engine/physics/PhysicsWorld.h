#pragma once
// The physics world: the engine subsystem that owns the Bullet simulation. Each physics
// step, after the components' OnPhysicsStep calls, it
//   1. applies the changes code made since the last step: added, removed or resized
//      colliders and bodies, switched settings, and transforms written by code (a
//      moved transform teleports its body; static colliders follow their transforms);
//   2. applies pending kinematic moves, joint drives and pins;
//   3. advances the simulation by exactly one step of the given length;
//   4. writes the poses of dynamic bodies (and of moved kinematic ones) to their
//      transforms;
//   5. finds the trigger enters, stays and exits and the collision begins of the step;
//   6. hands them to the ContactHandler components (see ContactHandler.h).
// Nothing in Bullet is changed while Bullet runs: contacts are buffered, and before
// each delivery both sides are checked to be still in the world.
//
// Contact rules: a pair of colliders raises contacts when their layers collide and at
// least one of them belongs to a body. Trigger pairs need one trigger and one solid
// collider (two triggers never raise contacts); collision begins need one dynamic body.
// Fast bodies are swept through the step, so they do not pass through thin triggers.
//
// Same scene, same inputs: bit-identical results (every order is fixed).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/CollisionLayers.h"
#include "engine/physics/PhysicsDebug.h"
#include "engine/scene/Subsystem.h"

namespace salto {

class Collider;
class RigidBody;
class Joint;
class PosePin;

/// A hit of PhysicsWorld::Raycast.
struct RaycastHit {
  Collider* collider = nullptr;  ///< valid until the world changes
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld final : public Subsystem {
 public:
  /// Loads the layer table from CollisionLayers::kAssetPath; a bad or missing file is
  /// logged and the world lets everything collide.
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of the current engine, added to it on first use.
  static PhysicsWorld& Get();
  /// The world of the current engine, or nullptr when it has none.
  static PhysicsWorld* Find();

  /// Notes where every body starts the step, before the components' per-step calls.
  void OnPhysicsStepBegin() override;
  /// One step of `step` seconds (see the top of this file). Every body the step moved
  /// (by the simulation, a kinematic move or a per-step transform write) is recorded in
  /// the engine's DrawnPoses, to be drawn between its start and end pose.
  void OnPhysicsStep(float step) override;

  /// Gravity in m/s²; (0, -9.81, 0) by default.
  Vec3 Gravity() const { return _gravity; }
  void SetGravity(const Vec3& gravity);

  const CollisionLayers& Layers() const { return _layers; }
  /// Replaces the layer table; every collider resolves its layer again before the next
  /// step (its contacts start over).
  void SetLayers(CollisionLayers layers);

  /// Solver passes per step unless a component asks for others (the ragdoll's joint
  /// chains, thrown free, need more than Bullet's default of 10).
  static constexpr int kSolverIterations = 20;
  /// Asks for `iterations` solver passes in the coming step (1…100); of several asks the
  /// largest holds. A component that drives every dynamic body it owns (a ragdoll whose
  /// limbs are held on their pose) asks for fewer than kSolverIterations; without an
  /// ask the step makes kSolverIterations passes.
  void RequestSolverIterations(int iterations);
  /// The solver passes of the last step.
  int LastSolverIterations() const { return _lastIterations; }

  /// Number of steps simulated so far.
  std::uint64_t StepCount() const { return _stepCount; }
  /// Seconds spent inside Bullet's own stepping so far (the simulation alone, without
  /// the work around it that keeps the components in line); for benchmarks.
  double SimulationSeconds() const { return _simulationSeconds; }
  /// True while contacts are being handed out.
  bool InContactDelivery() const { return _delivering; }

  /// The first solid collider hit by a ray from `origin` along `direction` (need not be
  /// unit) within `maxDistance` metres, on layers whose bit is set in `layerMask`.
  /// Triggers are not hit.
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    std::uint32_t layerMask = ~0u);

  /// Every collider the world knows (enabled or not) with its shape in world space.
  std::vector<DebugShape> DebugShapes();
  /// One collider's entry of DebugShapes().
  static DebugShape DebugShapeOf(Collider& collider);
  /// Every collider the world knows, enabled or not, in the order DebugShapes() lists them.
  const std::vector<Collider*>& KnownColliders() const;
  /// Moves on whenever the set of colliders or what it says about them may have changed:
  /// a collider created or destroyed, enabled or disabled, kept out of the world or let
  /// back in, or changed in its trigger flag, layer or shape. A list drawn from
  /// KnownColliders() by those properties stays valid while this stays the same (the
  /// colliders' poses are not covered: they move freely). No two sets share a version,
  /// in this world or in another.
  std::uint64_t ColliderSetVersion() const { return _colliderSetVersion; }
  /// The solid contact points found in the last step.
  const std::vector<DebugContact>& DebugContacts() const { return _debugContacts; }

 private:
  friend class Collider;
  friend class RigidBody;
  friend class Joint;
  friend class PosePin;
  struct Impl;

  // Called by the components (see their lifecycle functions).
  void AddKnownCollider(Collider& collider);
  void RemoveKnownCollider(Collider& collider);
  void ActivateCollider(Collider& collider);
  void DeactivateCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  void BumpColliderSetVersion();
  void ActivateBody(RigidBody& body);
  void DeactivateBody(RigidBody& body);
  void BodySettingsChanged(RigidBody& body);
  /// A body holds pushes for its first dynamic step (see RigidBody::AddForce).
  void PushPending(RigidBody& body);
  void ActivateJoint(Joint& joint);
  void DeactivateJoint(Joint& joint);
  void ActivatePin(PosePin& pin);
  void DeactivatePin(PosePin& pin);

  std::unique_ptr<Impl> _impl;
  CollisionLayers _layers;
  Vec3 _gravity{0.0f, -9.81f, 0.0f};
  std::uint64_t _stepCount = 0;
  std::uint64_t _colliderSetVersion = 0;  // 0 until the first collider comes (see BumpColliderSetVersion)
  int _requestedIterations = 0;  // 0: no ask this step
  int _lastIterations = kSolverIterations;
  double _simulationSeconds = 0.0;
  bool _delivering = false;
  std::vector<DebugContact> _debugContacts;
};

}  // namespace salto
