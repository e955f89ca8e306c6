#include "engine/character/ActiveRagdoll.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"

// Order within a frame (engine steps in brackets):
//   [3] physics steps: OnPhysicsStep aims every limb at where the animated pose will be
//       at the end of the step (the last snapshot moved on by its own motion), then the
//       world applies the joint drives and steps;
//   [4] the Animator samples this frame's pose (OnUpdate);
//   [7] OnLateUpdate takes the snapshot (the Animator's pose on the target's current
//       placement) and writes the drawn pose: that snapshot blended toward the limbs.
// A limb therefore chases a prediction of the pose the Animator is about to sample, so
// neither the character's own motion (5 m/s along the track, spins in the air) nor the
// clip's leaves the limbs a frame behind.

namespace salto {
namespace {

// Response to the weights. Pins and muscles must stay firm in the upper half (pin 0.7 on a
// slide still carries the body along) and let go almost completely at the death settings
// (0.3): the pin's share of each step's correction is pinWeight^6 (0.3 → 0.0007, 0.7 →
// 0.12, 0.9 → 0.53), the muscles' drive strength muscleWeight^3 (0.3 → 0.027).
constexpr float kPinExponent = 6.0f;
/// From this pin weight on the limbs are held on their pose (0.7 still carries, 0.3
/// lets go), and the physics step makes kHeldSolverIterations solver passes: the pins
/// carry the limbs there, so the joints need few (four draw her as ten did, and every
/// level keeps its wins, losses and fairness windows; only how the capsule settles after
/// a win moves by a frame or two). Thrown free, the joints alone hold her together.
constexpr float kHeldPinWeight = 0.5f;
constexpr int kHeldSolverIterations = 4;
/// From this pin weight on (the run, the jump, the bar: 0.9 and 1) a pin would land its
/// limb on the pose within a step or two anyway, so the limbs are kinematic bodies moved
/// onto it: Bullet neither integrates nor solves them, and they keep the velocity of the
/// pose, which they take with them when the pin lets go (she dies, she slides).
constexpr float kOnPosePinWeight = 0.85f;
constexpr float kMuscleExponent = 3.0f;
// A body thrown free comes to rest: once it has been free for kRestAfter seconds and its
// centre of mass has stayed within kRestDistance of one place for kRestTime, every limb
// sleeps (a collapsed body would otherwise rock and creep for many seconds on its round
// limbs under the weak pins, and a forearm caught between the floor and its joint
// limits can shake). Anything that moves a limb wakes the whole body again.
constexpr float kRestAfter = 1.0f;      // s
constexpr float kRestTime = 1.0f;       // s
constexpr float kRestDistance = 0.03f;  // m
// Limits on how hard a pin may pull beyond the target's own motion: a limb held far from
// its target (a wall, a frozen pose on the floor) is pulled back at these speeds at most.
constexpr float kMaxPullSpeed = 10.0f;  // m/s
constexpr float kMaxPullSpin = 30.0f;   // rad/s
// A target moving faster than this between two snapshots was teleported; it is not
// extrapolated.
constexpr float kMaxTargetSpeed = 40.0f;  // m/s
constexpr float kMaxTargetSpin = 60.0f;   // rad/s
// Drive targets lead the animation to cancel the drive's damping of the motion; never by
// more than this.
constexpr float kMaxLeadRadians = 0.8f;

/// Rotation vector (axis × angle in radians) of q, along the shorter arc.
Vec3 RotationVector(Quat q) {
  if (q.w < 0.0f) q = -q;
  const Vec3 axis(q.x, q.y, q.z);
  const float s = glm::length(axis);
  if (s < 1e-7f) return axis * 2.0f;
  return axis * (2.0f * std::atan2(s, q.w) / s);
}

Quat FromRotationVector(const Vec3& v) {
  const float angle = glm::length(v);
  if (angle < 1e-7f) return math::Identity();
  const Vec3 axis = v / angle;
  const float s = std::sin(0.5f * angle);
  return glm::normalize(Quat(std::cos(0.5f * angle), axis.x * s, axis.y * s, axis.z * s));
}

Vec3 ClampLength(const Vec3& v, float maximum) {
  const float length = glm::length(v);
  return length > maximum ? v * (maximum / length) : v;
}

float Response(float weight, float exponent) { return weight <= 0.0f ? 0.0f : std::pow(weight, exponent); }

}  // namespace

void RagdollMuscle::Reflect(FieldBuilder<RagdollMuscle>& f) {
  f.Add("body", &RagdollMuscle::body);
  f.Add("joint", &RagdollMuscle::joint);
  f.Add("target", &RagdollMuscle::target);
  f.Add("name", &RagdollMuscle::name);
}

void ActiveRagdoll::Reflect(FieldBuilder<Component>& f) {
  f.Add("_targetRoot", &ActiveRagdoll::_targetRoot);
  f.Add("_muscles", &ActiveRagdoll::_muscles, MaxCount{64});
  f.Add("_mode", &ActiveRagdoll::_mode);
  f.Add("_mappingWeight", &ActiveRagdoll::_mappingWeight);
  f.Add("_pinWeight", &ActiveRagdoll::_pinWeight);
  f.Add("_muscleWeight", &ActiveRagdoll::_muscleWeight);
  f.Add("_muscleDamper", &ActiveRagdoll::_muscleDamper);
}

// Weights -------------------------------------------------------------------------------

namespace {
/// Stores a weight clamped to 0…1; a non-finite value is refused with a message.
void SetWeight(float& field, float value, const ActiveRagdoll& rig, const char* what) {
  if (!std::isfinite(value)) {
    LogError("ActiveRagdoll on {}: rejected the {} {}", rig.GetSceneObject().Path(), what, value);
    return;
  }
  field = math::Clamp01(value);
}
}  // namespace

void ActiveRagdoll::SetMappingWeight(float weight) { SetWeight(_mappingWeight, weight, *this, "mapping weight"); }
void ActiveRagdoll::SetPinWeight(float weight) {
  SetWeight(_pinWeight, weight, *this, "pin weight");
  // Let go now, not at the next step: a push given in the same frame (the death throw)
  // lands on a dynamic limb.
  if (_prepared) ApplyBodyKinds();
}
void ActiveRagdoll::SetMuscleWeight(float weight) { SetWeight(_muscleWeight, weight, *this, "muscle weight"); }
void ActiveRagdoll::SetMuscleDamper(float damper) { SetWeight(_muscleDamper, damper, *this, "muscle damper"); }

std::string ActiveRagdoll::LifeStateName() const { return _pinWeight >= 0.5f ? "Alive" : "Dead"; }

ActiveRagdoll* ActiveRagdoll::FindFrom(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (ActiveRagdoll* rig = o->GetComponent<ActiveRagdoll>()) return rig;
  }
  return nullptr;
}

void ActiveRagdoll::SetMode(RagdollMode mode) {
  if (mode == _mode) return;
  _mode = mode;
  if (_prepared) ApplyModeToBodies();
}

Vec3 ActiveRagdoll::AnimatedPosition(std::size_t index) const {
  SALTO_ASSERT(index < _muscles.size(), "muscle index out of range");
  if (_hasSnapshot && index < _limbs.size() && _limbs[index].joint >= 0) return _limbs[index].animated.position;
  const RigidBody* body = _muscles[index].body.Get();
  return body != nullptr ? body->Position() : Vec3(0.0f);
}

Quat ActiveRagdoll::AnimatedRotation(std::size_t index) const {
  SALTO_ASSERT(index < _muscles.size(), "muscle index out of range");
  if (_hasSnapshot && index < _limbs.size() && _limbs[index].joint >= 0) return _limbs[index].animated.rotation;
  const RigidBody* body = _muscles[index].body.Get();
  return body != nullptr ? body->Rotation() : math::Identity();
}

// Lifecycle -----------------------------------------------------------------------------

void ActiveRagdoll::OnCreate() {
  // Weights from a file get the same clamping as those set from code.
  for (float* weight : {&_mappingWeight, &_pinWeight, &_muscleWeight, &_muscleDamper}) {
    if (!std::isfinite(*weight) || *weight < 0.0f || *weight > 1.0f) {
      LogWarning("ActiveRagdoll on {}: a weight of {} is outside 0…1; clamped", GetSceneObject().Path(), *weight);
      *weight = std::isfinite(*weight) ? math::Clamp01(*weight) : 1.0f;
    }
  }
}

void ActiveRagdoll::OnStart() { Prepare(); }

void ActiveRagdoll::OnActivate() {
  if (!_prepared || _rootLimb < 0) return;
  // The limbs come back into the world after this (children activate after their parent):
  // lay them out as they were when the joints were first built, so the joints are made
  // with the same limits, and put them onto the animated pose in the next step.
  _hasPrevious = false;
  if (_limbsActive) {
    PredictTargets(Time::FixedDeltaTime());
    PlaceInLayout(_targets[static_cast<std::size_t>(_rootLimb)]);
    _place = true;
  }
}

void ActiveRagdoll::OnDeactivate() { _hasPrevious = false; }

void ActiveRagdoll::Prepare() {
  _prepared = true;
  _limbs.assign(_muscles.size(), Limb{});
  _targets.assign(_muscles.size(), RigidPose{});
  _targetVelocities.assign(_muscles.size(), Vec3(0.0f));
  _targetSpins.assign(_muscles.size(), Vec3(0.0f));
  _targetsFrom.assign(_muscles.size(), RigidPose{});
  _targetsAhead = 0.0f;
  SceneObject* root = _targetRoot.Get();
  Skeleton* skeleton = root != nullptr ? root->GetComponentInChildren<Skeleton>(true) : nullptr;
  Animator* animator = root != nullptr ? root->GetComponentInChildren<Animator>(true) : nullptr;
  _skeleton = Handle<Skeleton>(skeleton);
  _animator = Handle<Animator>(animator);
  if (skeleton == nullptr) {
    LogWarning("ActiveRagdoll on {}: {} has no Skeleton; the rig follows nothing", GetSceneObject().Path(),
               root != nullptr ? root->Path() : std::string("the target root (unset)"));
  }
  const std::size_t joints = skeleton != nullptr ? skeleton->JointCount() : 0;
  _limbOfJoint.assign(joints, -1);
  _animatedJoints.assign(joints, RigidPose{});
  _predictedJoints.assign(joints, RigidPose{});

  for (std::size_t i = 0; i < _muscles.size(); ++i) {
    const RagdollMuscle& muscle = _muscles[i];
    Limb& limb = _limbs[i];
    if (muscle.body.Get() == nullptr) {
      LogWarning("ActiveRagdoll on {}: muscle {} (\"{}\") has no body; it is left out", GetSceneObject().Path(), i,
                 muscle.name);
      continue;
    }
    // The joint it follows: its target transform, else a joint of its name.
    const Transform* target = muscle.target.Get();
    for (std::size_t j = 0; j < joints && limb.joint < 0; ++j) {
      if (target != nullptr ? skeleton->TryJoint(j) == target : skeleton->JointName(j) == muscle.name) {
        limb.joint = static_cast<int>(j);
      }
    }
    if (limb.joint < 0 && skeleton != nullptr) {
      LogWarning("ActiveRagdoll on {}: muscle {} (\"{}\") follows no joint of the skeleton on {}",
                 GetSceneObject().Path(), i, muscle.name, skeleton->GetSceneObject().Path());
    } else if (limb.joint >= 0) {
      int& owner = _limbOfJoint[static_cast<std::size_t>(limb.joint)];
      if (owner < 0) owner = static_cast<int>(i);
    }
    if (const Joint* joint = muscle.joint.Get()) {
      limb.spring = joint->Spring();
      limb.damper = joint->Damper();
      const RigidBody* connected = joint->ConnectedBody();
      for (std::size_t k = 0; k < _muscles.size(); ++k) {
        if (k != i && connected != nullptr && _muscles[k].body.Get() == connected) limb.parent = static_cast<int>(k);
      }
    }
  }
  // The joints whose world placement the rig needs: those that limbs follow, and the
  // joints above them (hands, feet and the head below the neck are left out).
  _composed.clear();
  std::vector<bool> needed(joints, false);
  for (const Limb& limb : _limbs) {
    for (int j = limb.joint; j >= 0 && !needed[static_cast<std::size_t>(j)];
         j = skeleton->ParentIndex(static_cast<std::size_t>(j))) {
      needed[static_cast<std::size_t>(j)] = true;
    }
  }
  for (std::size_t j = 0; j < joints; ++j) {
    if (needed[j]) _composed.push_back({static_cast<int>(j), skeleton->ParentIndex(j)});
  }
  // The root limb: the first that hangs from no other limb.
  _rootLimb = -1;
  for (std::size_t i = 0; i < _limbs.size() && _rootLimb < 0; ++i) {
    if (_muscles[i].body.Get() != nullptr && _limbs[i].parent < 0) _rootLimb = static_cast<int>(i);
  }
  // The layout as loaded is the one the joints are built in (see PlaceInLayout).
  if (_rootLimb >= 0) {
    const Transform& rootTransform = _muscles[static_cast<std::size_t>(_rootLimb)].body->GetTransform();
    const Quat inverse = glm::inverse(rootTransform.Rotation());
    for (std::size_t i = 0; i < _limbs.size(); ++i) {
      const RigidBody* body = _muscles[i].body.Get();
      if (body == nullptr) continue;
      _limbs[i].layout = {inverse * (body->Position() - rootTransform.Position()), inverse * body->Rotation()};
    }
  }
  TakeSnapshot();
  _hasPrevious = false;
  _place = true;
  ApplyModeToBodies();
}

bool ActiveRagdoll::LimbsLive() const { return _mode != RagdollMode::Disabled && _limbsActive && !_place; }

void ActiveRagdoll::ApplyModeToBodies() {
  const bool wanted = _mode != RagdollMode::Disabled;
  if (wanted != _limbsActive) {
    if (wanted && _rootLimb >= 0) {
      // Leaving Disabled: the limbs rejoin the world in the layout their joints were made
      // for, and the next step puts them onto the animated pose.
      PredictTargets(Time::FixedDeltaTime() - _snapshotLead);
      PlaceInLayout(_targets[static_cast<std::size_t>(_rootLimb)]);
      _place = true;
    }
    for (const RagdollMuscle& muscle : _muscles) {
      RigidBody* body = muscle.body.Get();
      if (body == nullptr || &body->GetSceneObject() == &GetSceneObject()) continue;
      body->GetSceneObject().SetActive(wanted);
    }
    _limbsActive = wanted;
  }
  ApplyBodyKinds();
}

bool ActiveRagdoll::OnPose() const {
  return _mode == RagdollMode::Kinematic || (_mode == RagdollMode::Active && _pinWeight >= kOnPosePinWeight);
}

void ActiveRagdoll::ApplyBodyKinds() {
  const bool kinematic = OnPose();
  bool motionKnown = false;
  for (std::size_t i = 0; i < _muscles.size(); ++i) {
    RigidBody* body = _muscles[i].body.Get();
    if (body == nullptr || body->IsKinematic() == kinematic) continue;
    body->SetKinematic(kinematic);
    // Moved onto the pose, a limb has no velocity of its own; let go, it leaves with the
    // pose's (where the last step's target was heading, and how fast).
    if (!kinematic && i < _limbs.size() && _limbs[i].joint >= 0) {
      if (!motionKnown) UpdateTargetMotion();
      motionKnown = true;
      const Vec3 lever = body->WorldCenterOfMass() - body->Position();
      body->SetVelocity(_targetVelocities[i] + glm::cross(_targetSpins[i], lever));
      body->SetAngularVelocity(_targetSpins[i] * math::kRadToDeg);
    }
  }
}

void ActiveRagdoll::PlaceInLayout(const RigidPose& root) {
  for (std::size_t i = 0; i < _limbs.size(); ++i) {
    RigidBody* body = _muscles[i].body.Get();
    if (body == nullptr) continue;
    const RigidPose& layout = _limbs[i].layout;
    body->GetTransform().SetPositionAndRotation(root.position + root.rotation * layout.position,
                                                glm::normalize(root.rotation * layout.rotation));
  }
}

// Snapshots and prediction -----------------------------------------------------------------

ActiveRagdoll::RigidPose ActiveRagdoll::RootPlacement() const {
  const SceneObject* root = _targetRoot.Get();
  if (root == nullptr) return ModelPlacement();
  return {root->GetTransform().Position(), root->GetTransform().Rotation()};
}

ActiveRagdoll::RigidPose ActiveRagdoll::ModelPlacement() const {
  // The root joint hangs from the character's model; that object carries her placement.
  const Skeleton* skeleton = _skeleton.Get();
  const Transform* root = skeleton != nullptr && skeleton->JointCount() > 0 ? skeleton->TryJoint(0) : nullptr;
  if (root == nullptr || root->Parent() == nullptr) return {};
  return {root->Parent()->Position(), root->Parent()->Rotation()};
}

void ActiveRagdoll::ComposeJoints(const RigidPose& model, const std::vector<JointPose>* local,
                                  std::vector<RigidPose>& out) const {
  const Skeleton& skeleton = *_skeleton;
  for (const ComposedJoint& c : _composed) {
    const auto j = static_cast<std::size_t>(c.joint);
    const JointPose& pose = local != nullptr ? (*local)[j] : skeleton.BindPose(j);
    const RigidPose& from = c.parent < 0 ? model : out[static_cast<std::size_t>(c.parent)];
    out[j] = {from.position + from.rotation * (pose.position * _modelScale),
              glm::normalize(from.rotation * pose.rotation)};
  }
}

void ActiveRagdoll::TakeSnapshot() {
  const Skeleton* skeleton = _skeleton.Get();
  if (skeleton == nullptr) return;
  const Animator* animator = _animator.Get();
  const bool sampled = animator != nullptr && animator->AnimatedPose().size() == skeleton->JointCount();
  if (animator == nullptr && !_warned) {
    _warned = true;
    LogWarning("ActiveRagdoll on {}: the target has no Animator; the rig follows the bind pose",
               GetSceneObject().Path());
  }
  _rootBefore = _root;
  _root = RootPlacement();
  _model = ModelPlacement();
  const Quat inverseRoot = glm::inverse(_root.rotation);
  _modelInRoot = {inverseRoot * (_model.position - _root.position), glm::normalize(inverseRoot * _model.rotation)};
  if (const Transform* root = skeleton->JointCount() > 0 ? skeleton->TryJoint(0) : nullptr;
      root != nullptr && root->Parent() != nullptr) {
    _modelScale = root->Parent()->LossyScale().x;
  }
  ComposeJoints(_model, sampled ? &animator->AnimatedPose() : nullptr, _animatedJoints);
  for (std::size_t i = 0; i < _limbs.size(); ++i) {
    Limb& limb = _limbs[i];
    if (limb.joint >= 0) {
      limb.animated = _animatedJoints[static_cast<std::size_t>(limb.joint)];
    } else if (const RigidBody* body = _muscles[i].body.Get()) {
      limb.animated = {body->Position(), body->Rotation()};
    }
  }
  _hasPrevious = _hasSnapshot;
  _hasSnapshot = true;
  _snapshotInterval = Time::DeltaTime();
  const Engine* engine = Engine::Current();
  _snapshotLead = engine != nullptr ? static_cast<float>(engine->GetTime().physicsAccumulator) : 0.0f;
  _stepsSinceSnapshot = 0;
}

void ActiveRagdoll::PredictTargets(float ahead) {
  if (!IsAlive(_skeleton)) return;
  // The character's own motion goes on as it went between the last two snapshots: her
  // root's velocity and its spin about its own origin (the run, the jump arc, the air
  // spin). A jump faster than any run is a teleport and is not carried on.
  RigidPose root = _root;
  if (_hasPrevious && _snapshotInterval > 1e-6f) {
    const Vec3 v = (_root.position - _rootBefore.position) / _snapshotInterval;
    const Vec3 w = RotationVector(_root.rotation * glm::inverse(_rootBefore.rotation)) / _snapshotInterval;
    if (glm::length(v) <= kMaxTargetSpeed && glm::length(w) <= kMaxTargetSpin) {
      root.position += v * ahead;
      root.rotation = glm::normalize(FromRotationVector(w * ahead) * root.rotation);
    }
  }
  const RigidPose model{root.position + root.rotation * _modelInRoot.position,
                        glm::normalize(root.rotation * _modelInRoot.rotation)};
  // The clip's own motion: what the Animator will sample.
  const Animator* animator = _animator.Get();
  const std::size_t joints = _skeleton->JointCount();
  const std::vector<JointPose>* local = nullptr;
  if (animator != nullptr && animator->AnimatedPose().size() == joints) {
    animator->PredictPose(ahead, _predictedLocal);
    local = &_predictedLocal;
  }
  ComposeJoints(model, local, _predictedJoints);
  for (std::size_t i = 0; i < _limbs.size(); ++i) {
    const Limb& limb = _limbs[i];
    if (limb.joint < 0) continue;
    _targets[i] = _predictedJoints[static_cast<std::size_t>(limb.joint)];
    _targetsFrom[i] = limb.animated;
  }
  _targetsAhead = _hasSnapshot ? ahead : 0.0f;
}

void ActiveRagdoll::UpdateTargetMotion() {
  // Limbs moved onto the pose need no velocity of their own (DriveKinematic): the motion
  // is worked out only for the pins and drives, the placing, and the let-go.
  const float ahead = _targetsAhead;
  for (std::size_t i = 0; i < _limbs.size(); ++i) {
    if (_limbs[i].joint < 0) continue;
    const RigidPose& target = _targets[i];
    const RigidPose& from = _targetsFrom[i];
    _targetVelocities[i] = Vec3(0.0f);
    _targetSpins[i] = Vec3(0.0f);
    if (ahead > 1e-4f) {
      _targetVelocities[i] = ClampLength((target.position - from.position) / ahead, kMaxTargetSpeed);
      _targetSpins[i] = ClampLength(RotationVector(target.rotation * glm::inverse(from.rotation)) / ahead, kMaxTargetSpin);
    }
  }
}

// The physics step ---------------------------------------------------------------------------

void ActiveRagdoll::OnPhysicsStep() {
  if (!_prepared) Prepare();
  if (_mode == RagdollMode::Disabled || !_limbsActive || !IsAlive(_skeleton) || _limbs.empty()) return;
  ++_stepsSinceSnapshot;
  const float dt = Time::DeltaTime();
  // Seconds from the snapshot to the end of this step: the physics clock trails the game
  // clock by what was left in the accumulator when the snapshot was taken.
  PredictTargets(static_cast<float>(_stepsSinceSnapshot) * dt - _snapshotLead);
  // Limbs held on their pose (kinematic, or pinned hard enough to carry) keep their
  // joints without the extra solver passes a ragdoll thrown free needs, and pass through
  // each other: the pins keep them apart as the animation does. Thrown free, they collide.
  const bool held = _mode == RagdollMode::Kinematic || _pinWeight >= kHeldPinWeight;
  if (PhysicsWorld* world = PhysicsWorld::Find()) {
    world->RequestSolverIterations(held ? kHeldSolverIterations : PhysicsWorld::kSolverIterations);
  }
  const std::uint32_t group = held ? GetSceneObject().Id().index + 1 : 0;
  for (const RagdollMuscle& muscle : _muscles) {
    if (RigidBody* body = muscle.body.Get()) body->SetCollisionGroup(group);
  }
  if (held || _place) {
    WakeFromRest();
  } else if (ComeToRest(dt)) {
    return;
  }
  if (_place) {
    UpdateTargetMotion();
    PlaceOnTargets(dt);
    _place = false;
  } else if (OnPose()) {
    DriveKinematic();
  } else {
    UpdateTargetMotion();
    DriveActive(dt);
  }
}

bool ActiveRagdoll::ComeToRest(float dt) {
  if (_resting) {
    bool asleep = true;
    for (const RagdollMuscle& muscle : _muscles) {
      if (const RigidBody* body = muscle.body.Get(); body != nullptr && !body->IsSleeping()) asleep = false;
    }
    if (asleep) return true;
    // Something woke a part of her (a push, a body that hit her): all of her moves again
    // and comes to rest anew.
    WakeFromRest();
  }
  Vec3 weighted(0.0f);
  float mass = 0.0f;
  for (const RagdollMuscle& muscle : _muscles) {
    if (const RigidBody* body = muscle.body.Get()) {
      weighted += body->WorldCenterOfMass() * body->Mass();
      mass += body->Mass();
    }
  }
  if (mass <= 0.0f) return false;
  const Vec3 centre = weighted / mass;
  _freeSeconds += dt;
  if (glm::distance(centre, _stillCentre) > kRestDistance) {
    _stillCentre = centre;
    _stillSeconds = 0.0f;
  } else {
    _stillSeconds += dt;
  }
  if (_freeSeconds < kRestAfter || _stillSeconds < kRestTime) return false;
  for (const RagdollMuscle& muscle : _muscles) {
    if (RigidBody* body = muscle.body.Get()) body->Sleep();
  }
  _resting = true;
  return true;
}

void ActiveRagdoll::WakeFromRest() {
  if (_resting) {
    for (const RagdollMuscle& muscle : _muscles) {
      if (RigidBody* body = muscle.body.Get()) body->WakeUp();
    }
  }
  _resting = false;
  _freeSeconds = 0.0f;
  _stillSeconds = 0.0f;
  _stillCentre = Vec3(std::numeric_limits<float>::infinity());
}

void ActiveRagdoll::PlaceOnTargets(float dt) {
  // Straight onto the animated pose, moving with it (after Disabled, or reactivation). A
  // kinematic body is moved to where the step ends; a dynamic one is placed where the
  // step starts and gets the velocity that carries it to the same place.
  const bool kinematic = OnPose();
  const PhysicsWorld* world = PhysicsWorld::Find();
  const Vec3 gravity = world != nullptr ? world->Gravity() : Vec3(0.0f, -9.81f, 0.0f);
  for (std::size_t i = 0; i < _limbs.size(); ++i) {
    RigidBody* body = _muscles[i].body.Get();
    if (body == nullptr || _limbs[i].joint < 0) continue;
    const RigidPose& target = _targets[i];
    const Vec3 v = _targetVelocities[i];
    const Vec3 w = _targetSpins[i];
    const RigidPose start =
        kinematic ? target
                  : RigidPose{target.position - v * dt, glm::normalize(FromRotationVector(-w * dt) * target.rotation)};
    const Vec3 lever =
        start.rotation * (glm::inverse(body->Rotation()) * (body->WorldCenterOfMass() - body->Position()));
    body->MovePosition(start.position);
    body->MoveRotation(start.rotation);
    const Vec3 lift = !kinematic && body->UseGravity() ? -gravity * dt : Vec3(0.0f);
    body->SetVelocity(v + glm::cross(w, lever) + lift);
    body->SetAngularVelocity(w * math::kRadToDeg);
  }
}

void ActiveRagdoll::DriveKinematic() {
  for (std::size_t i = 0; i < _limbs.size(); ++i) {
    RigidBody* body = _muscles[i].body.Get();
    if (body == nullptr || _limbs[i].joint < 0) continue;
    // The velocity it leaves with when it is let go is set then (ApplyBodyKinds).
    body->MovePosition(_targets[i].position);
    body->MoveRotation(_targets[i].rotation);
  }
}

void ActiveRagdoll::DriveActive(float dt) {
  const float pin = Response(_pinWeight, kPinExponent);
  const float muscle = Response(_muscleWeight, kMuscleExponent);
  const PhysicsWorld* world = PhysicsWorld::Find();
  const Vec3 gravity = world != nullptr ? world->Gravity() : Vec3(0.0f, -9.81f, 0.0f);

  // Pins: each limb's velocity moves toward the one that lands it on its target at the
  // end of the step, by the pin's share; the share of gravity it will gain is taken off.
  if (pin > 0.0f) {
    for (std::size_t i = 0; i < _limbs.size(); ++i) {
      RigidBody* body = _muscles[i].body.Get();
      if (body == nullptr || _limbs[i].joint < 0 || body->IsKinematic()) continue;
      const RigidPose& target = _targets[i];
      const Vec3 position = body->Position();
      const Quat rotation = body->Rotation();
      const Vec3 com = body->WorldCenterOfMass();
      const Vec3 lever = target.rotation * (glm::inverse(rotation) * (com - position));
      const Vec3 targetVelocity = _targetVelocities[i] + glm::cross(_targetSpins[i], lever);
      const Vec3 landing = (target.position + lever - com) / dt;
      const Vec3 wanted = targetVelocity + ClampLength(landing - targetVelocity, kMaxPullSpeed);
      const Vec3 lift = body->UseGravity() ? -gravity * dt : Vec3(0.0f);
      const Vec3 velocity = body->Velocity();
      body->SetVelocity(velocity + pin * (wanted + lift - velocity));

      const Vec3 turning = RotationVector(target.rotation * glm::inverse(rotation)) / dt;
      const Vec3 wantedSpin = _targetSpins[i] + ClampLength(turning - _targetSpins[i], kMaxPullSpin);
      const Vec3 spin = body->AngularVelocity() * math::kDegToRad;
      body->SetAngularVelocity((spin + pin * (wantedSpin - spin)) * math::kRadToDeg);
    }
  }

  // Muscles: the joint drives turn each limb toward its animated rotation relative to its
  // parent. The drive damps the relative spin toward zero, so the target leads the
  // animation by the spin the animation itself has, over the drive's damping time.
  for (std::size_t i = 0; i < _limbs.size(); ++i) {
    Joint* joint = _muscles[i].joint.Get();
    if (joint == nullptr || _limbs[i].joint < 0) continue;
    const Limb& limb = _limbs[i];
    joint->SetDrive(limb.spring, limb.damper * _muscleDamper);
    joint->SetStrength(muscle);
    if (muscle <= 0.0f || limb.spring <= 0.0f) continue;
    Quat parentRotation = math::Identity();
    Vec3 parentSpin(0.0f);
    if (limb.parent >= 0) {
      parentRotation = _targets[static_cast<std::size_t>(limb.parent)].rotation;
      parentSpin = _targetSpins[static_cast<std::size_t>(limb.parent)];
    } else if (const RigidBody* connected = joint->ConnectedBody()) {
      parentRotation = connected->Rotation();
      parentSpin = connected->AngularVelocity() * math::kDegToRad;
    }
    const float leadTime = limb.damper * _muscleDamper / limb.spring + dt;
    const Vec3 lead = ClampLength((_targetSpins[i] - parentSpin) * leadTime, kMaxLeadRadians);
    joint->SetTargetRotation(glm::inverse(parentRotation) * FromRotationVector(lead) * _targets[i].rotation);
  }
}

// Drawing -----------------------------------------------------------------------------------

void ActiveRagdoll::OnLateUpdate() {
  if (!_prepared || !IsAlive(_skeleton)) return;
  TakeSnapshot();
  WriteDrawnPose();
}

void ActiveRagdoll::WriteDrawnPose() {
  // The drawn pose is for the picture: the renderer and the follow camera's framing read
  // the joints in drawn frames only, and nothing of the game reads them (contacts, the
  // camera's follow and the autopilot read the limbs and her body). A run that draws
  // nothing (headless) leaves the joints as the Animator wrote them.
  if (!RenderSystem::DrawsPicture()) return;
  const Skeleton& skeleton = *_skeleton;
  const float mapping = LimbsLive() ? _mappingWeight : 0.0f;
  const Animator* animator = _animator.Get();
  const std::size_t joints = skeleton.JointCount();
  const bool sampled = animator != nullptr && animator->AnimatedPose().size() == joints;
  Engine* engine = Engine::Current();
  DrawnPoses* drawn = engine != nullptr ? &engine->GetDrawnPoses() : nullptr;
  const Transform* target = IsAlive(_targetRoot) ? &_targetRoot->GetTransform() : nullptr;
  // The animated pose hangs on the target root: one drawn correction, looked up once per
  // frame (drawn = offset + turn · animated).
  Vec3 targetOffset(0.0f);
  Quat targetTurn = math::Identity();
  // The lead drawn on the target (her spin at this frame's input) turns the limbs too,
  // about the target's drawn position.
  Quat lead = math::Identity();
  Vec3 leadPivot(0.0f);
  bool led = false;
  if (drawn != nullptr && target != nullptr) {
    drawn->ToDrawn(*target, targetOffset, targetTurn);
    lead = drawn->Lead(*target);
    led = lead != math::Identity();
    if (led) leadPivot = drawn->Position(*target);
  }
  for (std::size_t j = 0; j < joints; ++j) {
    Transform* transform = skeleton.TryJoint(j);
    if (transform == nullptr) continue;
    const int limb = _limbOfJoint[j];
    const RigidBody* body = limb >= 0 ? _muscles[static_cast<std::size_t>(limb)].body.Get() : nullptr;
    if (body != nullptr && mapping > 0.0f) {
      const RigidPose& animated = _animatedJoints[j];
      transform->SetPositionAndRotation(math::Lerp(animated.position, body->Position(), mapping),
                                        math::Slerp(animated.rotation, body->Rotation(), mapping));
      if (drawn != nullptr && target != nullptr) {
        // Drawn between steps: the same blend of the animated pose on the drawn target
        // and the drawn limb, the limb turned with any lead drawn on the target.
        const Vec3 drawnAnimatedPosition = targetOffset + targetTurn * animated.position;
        const Quat drawnAnimatedRotation = glm::normalize(targetTurn * animated.rotation);
        const Transform& limbTransform = body->GetTransform();
        Vec3 limbPosition = limbTransform.Position();
        Quat limbRotation = limbTransform.Rotation();
        drawn->ToDrawn(limbTransform, limbPosition, limbRotation);
        if (led) DrawnPoses::TurnAbout(leadPivot, lead, limbPosition, limbRotation);
        drawn->SetDrawn(*transform, math::Lerp(drawnAnimatedPosition, limbPosition, mapping),
                        math::Slerp(drawnAnimatedRotation, limbRotation, mapping));
      }
    } else {
      // Joints without a limb of their own (hands, feet, the head on the neck) keep their
      // animated turn relative to the drawn parent.
      const JointPose& local = sampled ? animator->AnimatedPose()[j] : skeleton.BindPose(j);
      transform->SetLocalPosition(local.position);
      transform->SetLocalRotation(local.rotation);
    }
  }
}

}  // namespace salto
