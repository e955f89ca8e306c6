#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/core/Log.h"
#include "engine/io/AssetCache.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactHandler.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PosePin.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/ContactTracker.h"
#include "engine/physics/internal/Records.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace salto {

using detail::BodyKind;
using detail::BodyRecord;
using detail::ColliderRecord;
using detail::ContactEvent;
using detail::ContactKind;
using detail::ContactTracker;
using detail::FromBt;
using detail::JointRecord;
using detail::ToBt;

namespace {

/// Solid shapes closer than this count as touching (Bullet keeps resting contacts a
/// hair apart or a hair inside each other).
constexpr float kContactSlop = 0.005f;
/// Joints whose two ends drift further apart than this are pulled together after the step.
constexpr float kProjectionDistance = 0.01f;
/// The smallest pool of contact manifolds (and of pair algorithms) a simulation gets.
constexpr std::size_t kMinPoolSlots = 64;

int DepthOf(const SceneObject& object) {
  int depth = 0;
  for (const SceneObject* p = object.Parent(); p != nullptr; p = p->Parent()) ++depth;
  return depth;
}

btTransform ObjectPose(const Transform& t) { return ToBt(t.Position(), t.Rotation()); }

/// Where a collider's shape sits: its centre (scaled offset), the object's rotation.
/// The items in bit-reversed order of their index (deterministic, and spread out: each
/// next item lies far from the ones before it).
template <typename T>
std::vector<T> BitReversedOrder(const std::vector<T>& items) {
  int bits = 0;
  while ((std::size_t{1} << bits) < items.size()) ++bits;
  std::vector<T> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    std::size_t reversed = 0;
    for (int b = 0; b < bits; ++b) reversed |= ((i >> b) & 1u) << (bits - 1 - b);
    if (reversed < items.size()) out.push_back(items[reversed]);
  }
  return out;
}

btTransform ColliderPose(const Collider& c) {
  const Transform& t = c.GetTransform();
  return ToBt(t.TransformPoint(c.Center()), t.Rotation());
}

bool SameScale(const Vec3& a, const Vec3& b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-6f))); }

bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  const btQuaternion qa = a.getRotation();
  const btQuaternion qb = b.getRotation();
  return std::abs(qa.dot(qb)) > 1.0f - 1e-7f;
}

int TagOf(BodyKind kind, bool trigger, bool isBody) {
  return static_cast<int>(kind) | (trigger ? detail::kTagTrigger : 0) | (isBody ? detail::kTagBody : 0);
}

BodyKind KindOfTag(int tag) { return static_cast<BodyKind>(tag & detail::kTagKindMask); }

/// Decides which pairs of objects the broadphase keeps (see the contact rules in the
/// header). Evaluated when two bounding boxes start to overlap.
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
      return false;
    }
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int t0 = o0->getUserIndex();
    const int t1 = o1->getUserIndex();
    if (t0 < 0 || t1 < 0) return true;
    const bool trigger0 = (t0 & detail::kTagTrigger) != 0;
    const bool trigger1 = (t1 & detail::kTagTrigger) != 0;
    if (trigger0 && trigger1) return false;
    const BodyKind k0 = KindOfTag(t0);
    const BodyKind k1 = KindOfTag(t1);
    if (k0 == BodyKind::Static && k1 == BodyKind::Static) return false;
    if (!trigger0 && !trigger1 && k0 != BodyKind::Dynamic && k1 != BodyKind::Dynamic) return false;
    // A trigger that follows a body never meets that body's own shape.
    if (o0->getUserIndex2() > 0 && o0->getUserIndex2() == o1->getUserIndex2()) return false;
    // Bodies of one collision group pass through each other.
    if ((t0 & t1 & detail::kTagBody) != 0) {
      const std::uint32_t g0 = static_cast<const BodyRecord*>(o0->getUserPointer())->group;
      if (g0 != 0 && g0 == static_cast<const BodyRecord*>(o1->getUserPointer())->group) return false;
    }
    return true;
  }
};

/// Drops the kept pairs the filter refuses now (after a body joined a collision group),
/// with their contact points.
class DropRefusedPairs final : public btOverlapCallback {
 public:
  explicit DropRefusedPairs(const PairFilter& filter) : _filter(filter) {}
  bool processOverlap(btBroadphasePair& pair) override {
    return !_filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
  }

 private:
  const PairFilter& _filter;
};

/// How far inside a box trigger's faces (metres) the bounds of a shape must stay for the
/// shape to count as inside without the narrow phase.
constexpr btScalar kDeepInsideSlack = 0.01f;

/// Whether a convex shape lies deep inside a box trigger: its bounds stay kDeepInsideSlack
/// inside every face.
bool DeepInsideBox(const btCollisionObject& box, const btCollisionObject& solid) {
  const btVector3 half = static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin() -
                         btVector3(kDeepInsideSlack, kDeepInsideSlack, kDeepInsideSlack);
  if (half.x() <= 0 || half.y() <= 0 || half.z() <= 0) return false;
  const btBroadphaseProxy& bounds = *solid.getBroadphaseHandle();
  const btTransform toBox = box.getWorldTransform().inverse();
  for (int corner = 0; corner < 8; ++corner) {
    const btVector3 point((corner & 1) != 0 ? bounds.m_aabbMax.x() : bounds.m_aabbMin.x(),
                          (corner & 2) != 0 ? bounds.m_aabbMax.y() : bounds.m_aabbMin.y(),
                          (corner & 4) != 0 ? bounds.m_aabbMax.z() : bounds.m_aabbMin.z());
    const btVector3 local = toBox * point;
    if (std::abs(local.x()) > half.x() || std::abs(local.y()) > half.y() || std::abs(local.z()) > half.z()) {
      return false;
    }
  }
  return true;
}

/// Whether two convex shapes overlap, their margins included: GJK on their cores alone
/// answers it (the penetration depth that Bullet's own test then searches for is of no use
/// to a trigger). Empty when GJK gives no answer (shapes that just touch).
std::optional<bool> ConvexOverlap(const btConvexShape& shapeA, const btTransform& poseA, const btConvexShape& shapeB,
                                  const btTransform& poseB) {
  btGjkEpaSolver2::sResults result;
  const btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
  if (btGjkEpaSolver2::Distance(&shapeA, poseA, &shapeB, poseB, guess, result)) {
    return result.distance < shapeA.getMargin() + shapeB.getMargin();
  }
  if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true;
  return std::nullopt;
}

/// One point that says the pair overlaps, in `manifold`, naming `child` of a compound on
/// the side of `compound` (-1 for none).
void AddOverlapPoint(btCollisionObject* o0, btCollisionObject* o1, btPersistentManifold* manifold,
                     const btCollisionObject* compound = nullptr, int child = -1) {
  const btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
  const btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
  btManifoldResult result(&w0, &w1);
  result.setPersistentManifold(manifold);
  if (compound == o0) result.setShapeIdentifiersA(-1, child);
  if (compound == o1) result.setShapeIdentifiersB(-1, child);
  result.addContactPoint(btVector3(0, 1, 0), o1->getWorldTransform().getOrigin(), -kDeepInsideSlack);
}

/// The overlap test for a compound body (a shin with its foot) against a convex trigger:
/// each child that overlaps gets its point in the manifold of its own child pair, as
/// Bullet's test would give it. False when a child pair is not set up for it yet (its
/// first step) or GJK has no answer: then Bullet's own test runs.
bool CompoundTriggerOverlap(btBroadphasePair& pair, btCollisionObject* o0, btCollisionObject* o1,
                            const btCollisionObject& compoundObject, const btCollisionObject& trigger) {
  // A compound body against a convex shape is always paired by this algorithm, made anew
  // whenever the body's shape is (the body leaves the world for it).
  const auto& algorithm = *static_cast<const btCompoundCollisionAlgorithm*>(pair.m_algorithm);
  const auto& compound = *static_cast<const btCompoundShape*>(compoundObject.getCollisionShape());
  const auto& triggerShape = *static_cast<const btConvexShape*>(trigger.getCollisionShape());
  constexpr int kMostChildren = 8;
  const int children = compound.getNumChildShapes();
  if (children > kMostChildren) return false;
  std::array<btPersistentManifold*, kMostChildren> hits{};
  btVector3 triggerMin, triggerMax;
  trigger.getCollisionShape()->getAabb(trigger.getWorldTransform(), triggerMin, triggerMax);
  btManifoldArray manifolds;
  for (int i = 0; i < children; ++i) {
    const btCollisionShape* child = compound.getChildShape(i);
    if (!child->isConvex()) return false;
    const btTransform pose = compoundObject.getWorldTransform() * compound.getChildTransform(i);
    btVector3 childMin, childMax;
    child->getAabb(pose, childMin, childMax);
    if (!TestAabbAgainstAabb2(childMin, childMax, triggerMin, triggerMax)) continue;
    const std::optional<bool> overlap =
        ConvexOverlap(*static_cast<const btConvexShape*>(child), pose, triggerShape, trigger.getWorldTransform());
    if (!overlap.has_value()) return false;
    if (!*overlap) continue;
    btCollisionAlgorithm* childPair = algorithm.getChildAlgorithm(i);
    if (childPair == nullptr) return false;
    manifolds.resizeNoInitialize(0);
    childPair->getAllContactManifolds(manifolds);
    if (manifolds.size() != 1) return false;
    hits[static_cast<std::size_t>(i)] = manifolds[0];
  }
  for (int i = 0; i < children; ++i) {
    if (btPersistentManifold* manifold = hits[static_cast<std::size_t>(i)]) {
      AddOverlapPoint(o0, o1, manifold, &compoundObject, i);
    }
  }
  return true;
}

/// The narrow phase of one pair, with a short cut for a trigger pair of convex shapes:
/// only the overlap of a trigger pair counts (its manifold is cleared after every step),
/// so one point stands for what the full test would find. A shape whose bounds lie deep
/// inside a box trigger overlaps it for sure; any other pair of convex shapes is asked of
/// GJK alone, without the costly penetration search of Bullet's test (a shape partly inside
/// a volume). Every other pair, and the first step of a pair (which makes its manifold),
/// take Bullet's own path.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const int t0 = o0->getUserIndex();
  const int t1 = o1->getUserIndex();
  const bool trigger0 = t0 >= 0 && (t0 & detail::kTagTrigger) != 0;
  const bool trigger1 = t1 >= 0 && (t1 & detail::kTagTrigger) != 0;
  if (trigger0 != trigger1 && pair.m_algorithm != nullptr && dispatcher.needsCollision(o0, o1)) {
    const btCollisionObject& trigger = trigger0 ? *o0 : *o1;
    const btCollisionObject& solid = trigger0 ? *o1 : *o0;
    if (trigger.getCollisionShape()->isConvex() && solid.getCollisionShape()->isConvex()) {
      btManifoldArray manifolds;
      pair.m_algorithm->getAllContactManifolds(manifolds);
      if (manifolds.size() == 1) {
        std::optional<bool> overlap;
        if (trigger.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE && DeepInsideBox(trigger, solid)) {
          overlap = true;
        } else {
          overlap = ConvexOverlap(*static_cast<const btConvexShape*>(o0->getCollisionShape()), o0->getWorldTransform(),
                                  *static_cast<const btConvexShape*>(o1->getCollisionShape()), o1->getWorldTransform());
        }
        if (overlap.has_value()) {
          if (*overlap) AddOverlapPoint(o0, o1, manifolds[0]);
          return;
        }
      }
    } else if (trigger.getCollisionShape()->isConvex() && solid.getCollisionShape()->isCompound() &&
               CompoundTriggerOverlap(pair, o0, o1, solid, trigger)) {
      return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

/// Collects the triggers a shape passes through on its way through a step.
class TriggerSweep final : public btCollisionWorld::ConvexResultCallback {
 public:
  TriggerSweep(int ownBody, std::vector<ColliderRecord*>& hits) : _ownBody(ownBody), _hits(hits) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if ((proxy->m_collisionFilterGroup & m_collisionFilterMask) == 0 ||
        (m_collisionFilterGroup & proxy->m_collisionFilterMask) == 0) {
      return false;
    }
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int tag = o->getUserIndex();
    return tag >= 0 && (tag & detail::kTagTrigger) != 0 && o->getUserIndex2() != _ownBody;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
    _hits.push_back(static_cast<ColliderRecord*>(result.m_hitCollisionObject->getUserPointer()));
    return m_closestHitFraction;  // keep going: every trigger on the way counts
  }

 private:
  int _ownBody;
  std::vector<ColliderRecord*>& _hits;
};

/// The closest solid (non-trigger) hit of a ray, with the compound part it hit.
class SolidRay final : public btCollisionWorld::RayResultCallback {
 public:
  explicit SolidRay(std::uint32_t layerMask) : _layerMask(layerMask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int tag = o->getUserIndex();
    if (tag < 0 || (tag & detail::kTagTrigger) != 0) return false;
    return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & _layerMask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    part = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    return result.m_hitFraction;
  }

  int part = -1;
  btVector3 normal{0, 0, 0};

 private:
  std::uint32_t _layerMask;
};

}  // namespace

/// Bullet's world with one addition: angular speeds are capped per body after the
/// solver and before the poses move, which keeps light limbs on their joints.
class CappedWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject()) continue;
      const auto* record = static_cast<const BodyRecord*>(body->getUserPointer());
      if (record == nullptr) continue;
      const btScalar cap = record->maxAngularSpeed;
      const btScalar speed2 = body->getAngularVelocity().length2();
      if (cap > 0 && speed2 > cap * cap)
        body->setAngularVelocity(body->getAngularVelocity() * (cap / std::sqrt(speed2)));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

/// Bullet's pools of contact manifolds and pair algorithms, sized for `colliders`: a slot
/// per collider and one more for a neighbour it may touch (a level's bodies touch a few
/// dozen pairs at a time). Pairs beyond a full pool are allocated one by one, so a
/// small pool never changes a result. Bullet's own default (4,096 of each, 4.4 MB) is
/// made for worlds a hundred times larger.
btDefaultCollisionConstructionInfo PoolsFor(std::size_t colliders) {
  btDefaultCollisionConstructionInfo info;
  const int slots = static_cast<int>(std::clamp<std::size_t>(2 * colliders, kMinPoolSlots, 4096));
  info.m_defaultMaxPersistentManifoldPoolSize = slots;
  info.m_defaultMaxCollisionAlgorithmPoolSize = slots;
  return info;
}

/// The Bullet objects of one simulation. Made anew whenever the world is empty, so that
/// every level starts from the same state (Bullet numbers its objects as they come).
struct Simulation {
  std::size_t poolSlots;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  CappedWorld world{&dispatcher, &broadphase, &solver, &configuration};

  Simulation(btOverlapFilterCallback* filter, const Vec3& gravity, std::size_t colliders)
      : poolSlots(static_cast<std::size_t>(PoolsFor(colliders).m_defaultMaxPersistentManifoldPoolSize)),
        configuration(PoolsFor(colliders)) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter);
    // New pairs are found once per step for all moved bounds, not on each move.
    broadphase.m_deferedcollide = true;
    dispatcher.setNearCallback(&NearCallback);
    world.setGravity(ToBt(gravity));
    // Static colliders update their bounds when they move, not every step.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = PhysicsWorld::kSolverIterations;
    world.getDispatchInfo().m_useContinuous = true;
  }
};

struct PhysicsWorld::Impl {
  PairFilter filter;
  std::unique_ptr<Simulation> sim;
  bool used = false;  // the simulation has held something since it was made

  std::vector<Collider*> known;                            // every created collider
  std::vector<std::unique_ptr<ColliderRecord>> colliders;  // in the world, by serial
  std::vector<std::unique_ptr<BodyRecord>> bodies;         // by serial
  std::vector<std::unique_ptr<JointRecord>> joints;        // in activation order
  std::vector<PosePin*> pins;                              // in activation order
  std::vector<BodyRecord*> writeOrder;                     // parents before children

  // Shapes replaced since the last flush; a compound may still point at them until then.
  std::vector<detail::BuiltShape> retiredShapes;
  std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

  bool dirty = true;        // some record needs work before the next step
  bool assignDirty = true;  // colliders may belong to other bodies now
  bool orderDirty = true;
  bool refilterPairs = false;  // a body joined a collision group: kept pairs are filtered again
  std::uint32_t nextSerial = 1;

  ContactTracker tracker;
  std::vector<ContactEvent> events;
  std::vector<ContactTracker::Found> begins;
  std::vector<ColliderRecord*> sweepHits;
  std::vector<std::pair<Handle<Component>, ContactHandler*>> handlers;
  // Whether each component type met in a contact handles contacts: asked once per type.
  std::vector<std::pair<const ComponentType*, bool>> handlerTypes;

  bool IsContactHandlerType(Component& component) {
    const ComponentType* type = &component.Type();
    for (const auto& [known, handles] : handlerTypes) {
      if (known == type) return handles;
    }
    const bool handles = dynamic_cast<ContactHandler*>(&component) != nullptr;
    handlerTypes.emplace_back(type, handles);
    return handles;
  }
  // Each handling component met in a contact, by id, as the handler it is: cast once, not
  // for every contact it is handed (ids are never reused; forgotten when the world empties).
  std::unordered_map<std::uint64_t, ContactHandler*> handlerOf;

  ContactHandler* HandlerOf(Component& component) {
    const ObjectId id = component.Id();
    const std::uint64_t key = (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
    auto [at, added] = handlerOf.try_emplace(key, nullptr);
    if (added) at->second = dynamic_cast<ContactHandler*>(&component);
    return at->second;
  }
  float step = 0.02f;

  explicit Impl(PhysicsWorld& owner) : owner(owner) {}
  PhysicsWorld& owner;

  void AddToWorld(BodyRecord& b, const CollisionLayers& layers);
  void AddToWorld(ColliderRecord& c, const CollisionLayers& layers);
  void RemoveFromWorld(BodyRecord& b);
  void RemoveFromWorld(ColliderRecord& c);

  /// Starts a fresh simulation once the last object has left.
  void ResetIfEmpty();

  // Before a step (or a query): creates, rebuilds and re-files whatever changed.
  void Flush();
  void AssignColliders();
  void BuildColliderShape(ColliderRecord& c);
  void RebuildBody(BodyRecord& b);
  void ApplySettings(BodyRecord& b);
  void BuildJoint(JointRecord& j);
  void DestroyJoint(JointRecord& j);

  // The step's phases.
  void SyncTransforms();
  void RecordStart();
  void ApplyMoves(float dt);
  void ApplyDrives(float dt);
  void ProjectJoints();
  /// Bodies put to sleep that Bullet woke in this step (a moving body touched them or
  /// their island) are bodies that never fall asleep on their own again.
  void WakeTouchedSleepers();
  void WriteBack();
  /// Hands the bodies this step moved to the engine's DrawnPoses.
  void RecordDrawn();
  void FindContacts();
  void FillCollisionData();
  void Deliver();

  static ColliderRecord* Resolve(const btCollisionObject* object, int part);
  static btVector3 VelocityAt(const BodyRecord* body, const btVector3& point);
};

// ---------------------------------------------------------------------------------------
// Life of the world

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>(*this)) {
  _impl->sim = std::make_unique<Simulation>(&_impl->filter, _gravity, 0);

  Result<std::shared_ptr<CollisionLayers>> loaded = AssetCache::Load<CollisionLayers>(CollisionLayers::kAssetPath);
  if (loaded) {
    _layers = *loaded.Value();
  } else {
    LogError("physics: {}; every layer collides with every other", loaded.GetError().ToString());
  }
}

PhysicsWorld::~PhysicsWorld() {
  // Normally every component has left before the engine drops its subsystems; cut the
  // ties of any that has not, so that nothing points into a freed world.
  for (auto& j : _impl->joints) {
    if (j->constraint) _impl->sim->world.removeConstraint(j->constraint.get());
    j->component->_record = nullptr;
    j->component->_world = nullptr;
  }
  for (auto& c : _impl->colliders) {
    _impl->RemoveFromWorld(*c);
    c->component->_record = nullptr;
  }
  for (auto& b : _impl->bodies) {
    _impl->RemoveFromWorld(*b);
    b->component->_record = nullptr;
    b->component->_world = nullptr;
  }
  for (Collider* c : _impl->known) c->_world = nullptr;
  for (PosePin* p : _impl->pins) p->_world = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
  Engine& engine = Engine::Get();
  if (PhysicsWorld* world = engine.GetSubsystem<PhysicsWorld>()) return *world;
  return engine.AddSubsystem<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetSubsystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  if (!math::IsFinite(gravity)) {
    LogError("physics: rejected a non-finite gravity {}", math::ToString(gravity));
    return;
  }
  _gravity = gravity;
  _impl->sim->world.setGravity(ToBt(gravity));
  for (auto& b : _impl->bodies) b->settingsDirty = true;
  _impl->dirty = true;
}

void PhysicsWorld::RequestSolverIterations(int iterations) {
  if (iterations < 1 || iterations > 100) {
    LogError("physics: rejected a request for {} solver iterations (1 to 100)", iterations);
    return;
  }
  _requestedIterations = std::max(_requestedIterations, iterations);
}

void PhysicsWorld::SetLayers(CollisionLayers layers) {
  _layers = std::move(layers);
  // Every collider comes back with its layer resolved anew; its contacts start over.
  std::vector<Collider*> active;
  for (auto& c : _impl->colliders) active.push_back(c->component);
  for (Collider* c : active) DeactivateCollider(*c);
  for (Collider* c : active) ActivateCollider(*c);
  for (auto& b : _impl->bodies) b->shapeDirty = true;
  _impl->tracker.Clear();
}

// ---------------------------------------------------------------------------------------
// Registration (called from the components' lifecycle)

void PhysicsWorld::BumpColliderSetVersion() {
  // Drawn from one count for every world, so that no two sets, of this world or another
  // made later at the same address, share a version.
  static std::atomic<std::uint64_t> next{1};
  _colliderSetVersion = ++next;
}

void PhysicsWorld::AddKnownCollider(Collider& collider) {
  _impl->known.push_back(&collider);
  BumpColliderSetVersion();
}

void PhysicsWorld::RemoveKnownCollider(Collider& collider) {
  std::erase(_impl->known, &collider);
  BumpColliderSetVersion();
}

void PhysicsWorld::ActivateCollider(Collider& collider) {
  SALTO_ASSERT(collider._record == nullptr, "collider activated twice");
  auto record = std::make_unique<ColliderRecord>();
  record->component = &collider;
  record->serial = _impl->nextSerial++;
  record->trigger = collider._isTrigger;
  if (const std::optional<int> layer = _layers.Find(collider._layer)) {
    record->layer = *layer;
  } else {
    LogError("physics: {}: unknown layer \"{}\"; using \"{}\"", collider.GetSceneObject().Path(), collider._layer,
             _layers.Names().front());
    record->layer = 0;
  }
  collider._record = record.get();
  _impl->colliders.push_back(std::move(record));
  _impl->assignDirty = true;
  _impl->dirty = true;
  BumpColliderSetVersion();
}

void PhysicsWorld::DeactivateCollider(Collider& collider) {
  ColliderRecord* record = collider._record;
  if (record == nullptr) return;
  BumpColliderSetVersion();
  _impl->tracker.Forget(record->serial);
  _impl->RemoveFromWorld(*record);
  if (BodyRecord* body = record->body) {
    std::erase(body->solids, record);
    std::erase(body->triggers, record);
    // The compound still points at this shape until the body is rebuilt in the flush.
    for (ColliderRecord*& part : body->shapeParts) {
      if (part == record) part = nullptr;
    }
    body->shapeDirty = true;
  }
  _impl->retiredShapes.push_back(std::move(record->shape));
  collider._record = nullptr;
  std::erase_if(_impl->colliders, [record](const auto& r) { return r.get() == record; });
  _impl->dirty = true;
  _impl->ResetIfEmpty();
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  BumpColliderSetVersion();
  ColliderRecord* record = collider._record;
  if (record == nullptr) return;
  const std::optional<int> layer = _layers.Find(collider._layer);
  if (record->trigger != collider._isTrigger || layer.value_or(0) != record->layer) {
    // A collider that becomes a trigger (or changes layer) starts over.
    DeactivateCollider(collider);
    ActivateCollider(collider);
    return;
  }
  record->shapeDirty = true;
  _impl->dirty = true;
}

void PhysicsWorld::ActivateBody(RigidBody& component) {
  SALTO_ASSERT(component._record == nullptr, "rigid body activated twice");
  auto record = std::make_unique<BodyRecord>();
  record->component = &component;
  record->serial = _impl->nextSerial++;
  record->kind = component._isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
  record->depth = DepthOf(component.GetSceneObject());
  record->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(component._mass, nullptr, record->empty.get(),
                                                btVector3(1, 1, 1) * component._mass);
  record->body = std::make_unique<btRigidBody>(info);
  if (record->kind == BodyKind::Dynamic) {
    record->body->setLinearVelocity(ToBt(component._velocity));
    record->body->setAngularVelocity(ToBt(component._angularVelocity));
  }
  component._record = record.get();
  _impl->bodies.push_back(std::move(record));
  _impl->assignDirty = true;
  _impl->orderDirty = true;
  _impl->dirty = true;
}

void PhysicsWorld::DeactivateBody(RigidBody& component) {
  BodyRecord* record = component._record;
  if (record == nullptr) return;
  if (record->kind == BodyKind::Dynamic) {
    component._velocity = FromBt(record->body->getLinearVelocity());
    component._angularVelocity = FromBt(record->body->getAngularVelocity());
  }
  for (auto& j : _impl->joints) {
    if (j->body == record || j->connected == record) {
      if (j->constraint) _impl->sim->world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->body = nullptr;
      j->connected = nullptr;
      j->dirty = true;
    }
  }
  _impl->RemoveFromWorld(*record);
  for (auto& c : _impl->colliders) {
    if (c->body != record) continue;
    _impl->RemoveFromWorld(*c);
    c->body = nullptr;
    c->shapeDirty = true;
  }
  if (record->compound) _impl->retiredCompounds.push_back(std::move(record->compound));
  component._record = nullptr;
  std::erase_if(_impl->bodies, [record](const auto& r) { return r.get() == record; });
  _impl->assignDirty = true;
  _impl->orderDirty = true;
  _impl->dirty = true;
  _impl->ResetIfEmpty();
}

void PhysicsWorld::PushPending(RigidBody& component) {
  (void)component;
  _impl->dirty = true;  // Flush applies the pushes once the body is dynamic
}

void PhysicsWorld::BodySettingsChanged(RigidBody& component) {
  if (component._record == nullptr) return;
  component._record->settingsDirty = true;
  _impl->dirty = true;
}

void PhysicsWorld::ActivateJoint(Joint& joint) {
  SALTO_ASSERT(joint._record == nullptr, "joint activated twice");
  auto record = std::make_unique<JointRecord>();
  record->component = &joint;
  joint._record = record.get();
  _impl->joints.push_back(std::move(record));
  _impl->dirty = true;
}

void PhysicsWorld::DeactivateJoint(Joint& joint) {
  JointRecord* record = joint._record;
  if (record == nullptr) return;
  if (record->constraint) _impl->sim->world.removeConstraint(record->constraint.get());
  joint._record = nullptr;
  std::erase_if(_impl->joints, [record](const auto& r) { return r.get() == record; });
  _impl->ResetIfEmpty();
}

void PhysicsWorld::Impl::ResetIfEmpty() {
  if (!used || !colliders.empty() || !bodies.empty() || !joints.empty()) return;
  // The old simulation goes first: two alive at once would double the world's memory.
  sim.reset();
  sim = std::make_unique<Simulation>(&filter, owner._gravity, 0);
  retiredShapes.clear();
  retiredCompounds.clear();
  tracker.Clear();
  handlerOf.clear();
  used = false;
}

void PhysicsWorld::ActivatePin(PosePin& pin) { _impl->pins.push_back(&pin); }

void PhysicsWorld::DeactivatePin(PosePin& pin) { std::erase(_impl->pins, &pin); }

// ---------------------------------------------------------------------------------------
// Bringing Bullet in line with the components

void PhysicsWorld::Impl::AddToWorld(BodyRecord& b, const CollisionLayers& layers) {
  btRigidBody& rb = *b.body;
  rb.setUserIndex(TagOf(b.kind, false, true));
  rb.setUserIndex2(static_cast<int>(b.serial));
  rb.setUserPointer(&b);
  sim->world.addRigidBody(&rb, static_cast<int>(1u << b.layer), static_cast<int>(layers.MaskOf(b.layer)));
  rb.forceActivationState(DISABLE_DEACTIVATION);
  b.sleeping = false;
  b.inWorld = true;
  used = true;
}

void PhysicsWorld::Impl::AddToWorld(ColliderRecord& c, const CollisionLayers& layers) {
  btCollisionObject& o = *c.object;
  const BodyKind kind = c.body != nullptr ? c.body->kind : BodyKind::Static;
  int flags = kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.setUserIndex(TagOf(kind, c.trigger, false));
  o.setUserIndex2(c.body != nullptr ? static_cast<int>(c.body->serial) : 0);
  o.setUserPointer(&c);
  const btTransform pose = ColliderPose(*c.component);
  o.setWorldTransform(pose);
  o.setInterpolationWorldTransform(pose);
  sim->world.addCollisionObject(&o, static_cast<int>(1u << c.layer), static_cast<int>(layers.MaskOf(c.layer)));
  // Static objects sleep: Bullet then never pairs two of them, and skips their bounds.
  o.forceActivationState(kind == BodyKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  c.inWorld = true;
  used = true;
  c.needsReadd = false;
  c.syncedVersion = c.component->GetTransform().WorldVersion();
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRecord& b) {
  if (!b.inWorld) return;
  sim->world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::RemoveFromWorld(ColliderRecord& c) {
  if (!c.inWorld) return;
  sim->world.removeCollisionObject(c.object.get());
  c.inWorld = false;
}

void PhysicsWorld::Impl::Flush() {
  if (!dirty) return;
  // A simulation that has held nothing yet is made again with pools for the colliders
  // now known (a level's are all created before its first step).
  if (!used && sim->poolSlots < static_cast<std::size_t>(PoolsFor(known.size()).m_defaultMaxPersistentManifoldPoolSize)) {
    sim.reset();
    sim = std::make_unique<Simulation>(&filter, owner._gravity, known.size());
  }
  const CollisionLayers& layers = owner._layers;
  if (assignDirty) AssignColliders();

  for (auto& c : colliders) {
    if (!c->excluded && c->shapeDirty) BuildColliderShape(*c);
  }
  for (auto& b : bodies) {
    if (b->shapeDirty) RebuildBody(*b);
    if (b->settingsDirty) ApplySettings(*b);
    if (!b->inWorld) AddToWorld(*b, layers);
  }
  // Own objects (static solids, triggers) go in after the bodies: a trigger that follows
  // a body takes the body's kind.
  std::vector<ColliderRecord*> adding;
  for (auto& c : colliders) {
    const bool ownObject = c->trigger || c->body == nullptr;
    if (c->excluded || !ownObject || !c->shape || !c->object) continue;
    if (c->inWorld && !c->needsReadd) continue;
    adding.push_back(c.get());
  }
  // Bullet's bounding-volume tree grows one level per insert when boxes arrive in the
  // order they lie along the track, so adding n of them costs n² (20,000 colliders took
  // 12 s). Many at once go in scrambled (bit-reversed) order, which keeps the tree
  // shallow; a level's few keep their order, and so their contacts' order.
  constexpr std::size_t kInOrderLimit = 512;
  if (adding.size() > kInOrderLimit) adding = BitReversedOrder(adding);
  for (ColliderRecord* c : adding) {
    RemoveFromWorld(*c);
    AddToWorld(*c, layers);
  }
  for (auto& j : joints) {
    if (j->dirty) BuildJoint(*j);
  }
  if (refilterPairs) {
    DropRefusedPairs drop(filter);
    sim->broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &sim->dispatcher);
    refilterPairs = false;
  }
  // Pushes given while a body was still kinematic (switched this frame) or not yet in the
  // world, applied now that it is dynamic; a body still waiting keeps them.
  for (auto& b : bodies) {
    RigidBody& c = *b->component;
    if (b->kind != BodyKind::Dynamic || !b->inWorld) continue;
    if (c._pendingForce != Vec3(0.0f)) b->body->applyCentralForce(ToBt(c._pendingForce));
    if (c._pendingImpulse != Vec3(0.0f)) b->body->applyCentralImpulse(ToBt(c._pendingImpulse));
    c._pendingForce = Vec3(0.0f);
    c._pendingImpulse = Vec3(0.0f);
  }
  if (orderDirty) {
    writeOrder.clear();
    for (auto& b : bodies) writeOrder.push_back(b.get());
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRecord* l, const BodyRecord* r) { return l->depth < r->depth; });
    orderDirty = false;
  }
  retiredShapes.clear();
  retiredCompounds.clear();
  dirty = std::any_of(joints.begin(), joints.end(), [](const auto& j) { return j->dirty; });
}

void PhysicsWorld::Impl::AssignColliders() {
  // Rebuilt from scratch in activation order, so each body's parts keep a fixed order.
  std::vector<std::vector<ColliderRecord*>> oldSolids;
  oldSolids.reserve(bodies.size());
  for (auto& b : bodies) {
    oldSolids.push_back(std::move(b->solids));
    b->solids.clear();
    b->triggers.clear();
  }
  // The body that owns a collider is the first rigid body (in component order) on its
  // object or the nearest ancestor that has one. Looked up per object holding a body,
  // not by scanning every collider's object: 20,000 colliders on one object would cost
  // 20,000 scans of its 20,000 components.
  std::unordered_map<const SceneObject*, BodyRecord*> bodyOfObject;
  bodyOfObject.reserve(bodies.size());
  for (auto& b : bodies) {
    const SceneObject* object = &b->component->GetSceneObject();
    if (bodyOfObject.contains(object)) continue;
    for (const auto& component : object->Components()) {
      auto* body = dynamic_cast<RigidBody*>(component.get());
      if (body != nullptr && body->_record != nullptr) {
        bodyOfObject.emplace(object, body->_record);
        break;
      }
    }
  }
  for (auto& c : colliders) {
    BodyRecord* owner = nullptr;
    for (const SceneObject* o = &c->component->GetSceneObject(); o != nullptr && owner == nullptr; o = o->Parent()) {
      if (auto found = bodyOfObject.find(o); found != bodyOfObject.end()) owner = found->second;
    }
    const bool excluded = owner != nullptr && c->component->Shape().kind == ShapeKind::Mesh;
    if (owner != c->body || excluded != c->excluded) {
      RemoveFromWorld(*c);
      if (excluded != c->excluded) this->owner.BumpColliderSetVersion();  // the world, not the body
      c->body = owner;
      c->excluded = excluded;
      c->shapeDirty = true;
    }
    if (excluded) {
      if (!c->warnedExcluded) {
        LogWarning("physics: {}: a mesh collider is static only; it is left out under the rigid body of {}",
                   c->component->GetSceneObject().Path(), owner->component->GetSceneObject().Path());
        c->warnedExcluded = true;
      }
      continue;
    }
    if (owner != nullptr) (c->trigger ? owner->triggers : owner->solids).push_back(c.get());
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (bodies[i]->solids != oldSolids[i]) bodies[i]->shapeDirty = true;
  }
  assignDirty = false;
}

void PhysicsWorld::Impl::BuildColliderShape(ColliderRecord& c) {
  const Collider& component = *c.component;
  const Transform& t = component.GetTransform();
  RemoveFromWorld(c);
  retiredShapes.push_back(std::move(c.shape));
  c.builtScale = t.LossyScale();
  c.shape = detail::BuildShape(component.Shape(), c.builtScale);
  c.shapeDirty = false;
  c.syncedVersion = t.WorldVersion();
  if (!c.shape) {
    LogWarning("physics: {}: the mesh collider has no triangles; it is left out", component.GetSceneObject().Path());
  }
  if (c.body != nullptr && !c.trigger) {
    c.body->shapeDirty = true;
    c.object.reset();
    return;
  }
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  if (c.shape) c.object->setCollisionShape(c.shape.shape.get());
  c.needsReadd = true;
}

void PhysicsWorld::Impl::RebuildBody(BodyRecord& b) {
  btRigidBody& rb = *b.body;
  RemoveFromWorld(b);
  const Transform& t = b.component->GetTransform();
  const btTransform objectPose = ObjectPose(t);
  const btTransform toObject = objectPose.inverse();

  std::vector<detail::MassPart> parts;
  b.shapeParts.clear();
  b.sweepRadius = 0.0f;
  bool layerSet = false;
  for (ColliderRecord* c : b.solids) {
    if (!c->shape) continue;
    c->relativePose = toObject * ColliderPose(*c->component);
    c->syncedVersion = c->component->GetTransform().WorldVersion();
    parts.push_back({c->shape.shape.get(), c->relativePose, c->shape.volume});
    b.shapeParts.push_back(c);
    b.sweepRadius = b.sweepRadius == 0.0f ? c->shape.innerRadius : std::min(b.sweepRadius, c->shape.innerRadius);
    if (!layerSet) {
      b.layer = c->layer;
      layerSet = true;
    } else if (c->layer != b.layer) {
      LogWarning("physics: {}: the colliders of one body share the layer of its first collider",
                 c->component->GetSceneObject().Path());
    }
  }
  if (!layerSet) b.layer = 0;

  const detail::MassProperties mass = detail::ComputeMass(parts, 1.0f);
  const bool comMoved = (mass.centerOfMass - b.centerOfMass).length2() > 1e-12f;
  b.centerOfMass = mass.centerOfMass;
  b.localInertia = mass.inertia;

  if (b.compound) retiredCompounds.push_back(std::move(b.compound));
  const bool single = parts.size() == 1 && std::abs(parts[0].pose.getRotation().w()) > 1.0f - 1e-7f;
  if (parts.empty()) {
    rb.setCollisionShape(b.empty.get());
  } else if (single) {
    rb.setCollisionShape(const_cast<btCollisionShape*>(parts[0].shape));
  } else {
    auto compound = std::make_unique<btCompoundShape>(parts.size() > 8);
    for (const detail::MassPart& p : parts) {
      compound->addChildShape(btTransform(p.pose.getBasis(), p.pose.getOrigin() - b.centerOfMass),
                              const_cast<btCollisionShape*>(p.shape));
    }
    rb.setCollisionShape(compound.get());
    b.compound = std::move(compound);
  }
  // The body frame sits at the centre of mass; the object stays where it is.
  const btTransform bodyPose = detail::BodyFromObject(b, objectPose);
  rb.setCenterOfMassTransform(bodyPose);
  rb.setInterpolationWorldTransform(bodyPose);
  b.syncedVersion = t.WorldVersion();
  b.shapeDirty = false;
  b.settingsDirty = true;
  if (comMoved) {
    for (auto& j : joints) {
      if (j->body == &b || j->connected == &b) {
        DestroyJoint(*j);
        j->dirty = true;
      }
    }
  }
}

void PhysicsWorld::Impl::ApplySettings(BodyRecord& b) {
  RigidBody& c = *b.component;
  btRigidBody& rb = *b.body;
  const BodyKind kind = c._isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
  if (kind != b.kind) {
    // The pair filter decided with the old kind: file the body (and its triggers) anew.
    RemoveFromWorld(b);
    for (ColliderRecord* t : b.triggers) t->needsReadd = true;
    if (kind == BodyKind::Kinematic) {
      c._velocity = FromBt(rb.getLinearVelocity());
      c._angularVelocity = FromBt(rb.getAngularVelocity());
    }
  }
  const bool becameDynamic = kind == BodyKind::Dynamic && b.kind == BodyKind::Kinematic;
  b.kind = kind;

  const BodyConstraints frozen = c._constraints;
  auto axisFactor = [frozen](BodyConstraints flag) { return HasAll(frozen, flag) ? 0.0f : 1.0f; };
  const btVector3 linearFactor(axisFactor(BodyConstraints::FreezePositionX),
                               axisFactor(BodyConstraints::FreezePositionY),
                               axisFactor(BodyConstraints::FreezePositionZ));
  const btVector3 angularFactor(axisFactor(BodyConstraints::FreezeRotationX),
                                axisFactor(BodyConstraints::FreezeRotationY),
                                axisFactor(BodyConstraints::FreezeRotationZ));
  rb.setLinearFactor(linearFactor);
  rb.setAngularFactor(angularFactor);

  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (kind == BodyKind::Kinematic) {
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0.0f, btVector3(0, 0, 0));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rb.setCollisionFlags(flags);
    rb.setMassProps(c._mass, b.localInertia * c._mass);
    if (becameDynamic) {
      rb.setLinearVelocity(ToBt(c._velocity) * linearFactor);
      rb.setAngularVelocity(ToBt(c._angularVelocity) * angularFactor);
    } else {
      rb.setLinearVelocity(rb.getLinearVelocity() * linearFactor);
      rb.setAngularVelocity(rb.getAngularVelocity() * angularFactor);
    }
  }
  rb.updateInertiaTensor();
  // Gravity is ours to set per body; the world never overrides it.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(c._useGravity ? ToBt(owner._gravity) : btVector3(0, 0, 0));
  // drag d: speed decays as e^(-d·t); Bullet scales by (1 - damping)^dt.
  rb.setDamping(1.0f - std::exp(-c._drag), 1.0f - std::exp(-c._angularDrag));
  const bool sweep = c._continuous && kind == BodyKind::Dynamic && b.sweepRadius > 0.0f;
  b.maxAngularSpeed = c._maxAngularSpeed * math::kDegToRad;
  // Pairs the new group forbids are dropped before the step; pairs it allows again are
  // found by the broadphase in the next step.
  if (c._collisionGroup != b.group && c._collisionGroup != 0) refilterPairs = true;
  b.group = c._collisionGroup;
  rb.setCcdMotionThreshold(sweep ? b.sweepRadius : 0.0f);
  rb.setCcdSweptSphereRadius(sweep ? 0.9f * b.sweepRadius : 0.0f);
  b.settingsDirty = false;
}

void PhysicsWorld::Impl::BuildJoint(JointRecord& j) {
  Joint& c = *j.component;
  RigidBody* own = c.Body();
  BodyRecord* a = own != nullptr ? own->_record : nullptr;
  if (a == nullptr || !a->inWorld) return;  // built once both bodies are there
  BodyRecord* b = nullptr;
  if (c._connectedBody.IsSet()) {
    RigidBody* other = c._connectedBody.Get();
    if (other == nullptr || other->_record == nullptr || !other->_record->inWorld) return;
    b = other->_record;
    if (b == a) {
      LogError("physics: {}: a joint cannot connect a body to itself", c.GetSceneObject().Path());
      j.dirty = false;
      return;
    }
  }
  const Transform& t = c.GetTransform();
  const btVector3 anchor = ToBt(t.TransformPoint(c._anchor));
  btVector3 axis = ToBt(t.TransformDirection(c._axis));
  btVector3 swing = ToBt(t.TransformDirection(c._swingAxis));
  if (axis.length2() < 1e-12f) axis = btVector3(1, 0, 0);
  axis.normalize();
  swing -= axis * axis.dot(swing);
  if (swing.length2() < 1e-12f) {
    btVector3 unused;
    btPlaneSpace1(axis, swing, unused);
  }
  swing.normalize();
  const btVector3 third = axis.cross(swing);
  btMatrix3x3 basis;
  if (c._kind == JointKind::Hinge) {
    // Bullet's hinge turns about the frame's z axis: columns (swing, third, axis).
    basis.setValue(swing.x(), third.x(), axis.x(), swing.y(), third.y(), axis.y(), swing.z(), third.z(), axis.z());
  } else {
    // Bullet's cone twists about the frame's x axis and swings toward y (span 1) and z (span 2).
    basis.setValue(axis.x(), swing.x(), third.x(), axis.y(), swing.y(), third.y(), axis.z(), swing.z(), third.z());
  }
  const btTransform frameWorld(basis, anchor);
  btRigidBody& bodyA = *a->body;
  btRigidBody& bodyB = b != nullptr ? *b->body : btTypedConstraint::getFixedBody();
  const btTransform frameA = bodyA.getWorldTransform().inverse() * frameWorld;
  const btTransform frameB = b != nullptr ? bodyB.getWorldTransform().inverse() * frameWorld : frameWorld;
  constexpr float kRad = math::kDegToRad;
  if (c._kind == JointKind::Hinge) {
    auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB, false);
    hinge->setLimit(c._lowerLimit * kRad, c._upperLimit * kRad, 0.9f, 0.3f, 1.0f);
    j.constraint = std::move(hinge);
  } else {
    auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
    cone->setLimit(c._swingLimit1 * kRad, c._swingLimit2 * kRad, c._twistLimit * kRad, 1.0f, 0.3f, 1.0f);
    j.constraint = std::move(cone);
  }
  sim->world.addConstraint(j.constraint.get(), !c._enableCollision);
  const btQuaternion rotationB = b != nullptr ? bodyB.getOrientation() : btQuaternion::getIdentity();
  j.restRotation = rotationB.inverse() * bodyA.getOrientation();
  j.anchorOnBody = frameA.getOrigin();
  j.anchorOnConnected = frameB.getOrigin();
  j.body = a;
  j.connected = b;
  j.dirty = false;
}

void PhysicsWorld::Impl::DestroyJoint(JointRecord& j) {
  if (j.constraint) sim->world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.body = nullptr;
  j.connected = nullptr;
}

// ---------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::SyncTransforms() {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    Transform& t = b.component->GetTransform();
    if (t.WorldVersion() != b.syncedVersion) {
      const Vec3 position = t.Position();
      const Quat rotation = t.Rotation();
      btRigidBody& rb = *b.body;
      if (!math::IsFinite(position) || !math::IsFinite(rotation)) {
        LogError("physics: {}: rejected a non-finite pose {} {}; the body stays where it was",
                 b.component->GetSceneObject().Path(), math::ToString(position), math::ToString(rotation));
        const btTransform kept = detail::ObjectFromBody(b, rb.getWorldTransform());
        t.SetPositionAndRotation(FromBt(kept.getOrigin()), FromBt(kept.getRotation()));
      } else {
        // A teleport: no velocity comes of it, for kinematic bodies either. It wakes a
        // sleeping body.
        if (b.sleeping) b.component->WakeUp();
        const btTransform pose = detail::BodyFromObject(b, ToBt(position, rotation));
        rb.setCenterOfMassTransform(pose);
        rb.setInterpolationWorldTransform(pose);
      }
      b.syncedVersion = t.WorldVersion();
    }
    for (ColliderRecord* c : b.solids) {
      const Transform& ct = c->component->GetTransform();
      if (ct.WorldVersion() == c->syncedVersion) continue;
      c->syncedVersion = ct.WorldVersion();
      if (!SameScale(ct.LossyScale(), c->builtScale)) {
        c->shapeDirty = true;
        dirty = true;
      } else if (!SamePose(ObjectPose(t).inverse() * ColliderPose(*c->component), c->relativePose)) {
        b.shapeDirty = true;
        dirty = true;
      }
    }
  }
  for (auto& cp : colliders) {
    ColliderRecord& c = *cp;
    if (!c.inWorld) continue;
    const Transform& t = c.component->GetTransform();
    if (t.WorldVersion() == c.syncedVersion) continue;
    c.syncedVersion = t.WorldVersion();
    if (!SameScale(t.LossyScale(), c.builtScale)) {
      c.shapeDirty = true;
      dirty = true;
      continue;
    }
    const btTransform pose = ColliderPose(*c.component);
    if (!detail::IsFinite(pose)) {
      LogError("physics: {}: rejected a non-finite pose; the collider stays where it was",
               c.component->GetSceneObject().Path());
      continue;
    }
    c.object->setWorldTransform(pose);
    c.object->setInterpolationWorldTransform(pose);
    sim->world.updateSingleAabb(c.object.get());
  }
  if (dirty) Flush();
}

void PhysicsWorld::Impl::RecordStart() {
  for (auto& b : bodies) {
    b->startPose = b->body->getWorldTransform();
    b->startLinear = b->body->getLinearVelocity();
    b->startAngular = b->body->getAngularVelocity();
    b->moved = false;
  }
}

void PhysicsWorld::Impl::ApplyMoves(float dt) {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (!b.movePosition && !b.moveRotation) continue;
    const Transform& t = b.component->GetTransform();
    const Vec3 position = b.movePosition ? *b.movePosition : t.Position();
    const Quat rotation = b.moveRotation ? *b.moveRotation : t.Rotation();
    b.movePosition.reset();
    b.moveRotation.reset();
    const btTransform target = detail::BodyFromObject(b, ToBt(position, rotation));
    btRigidBody& rb = *b.body;
    if (b.kind == BodyKind::Kinematic) {
      // Bullet takes the velocity from the start pose to this one, and pushes with it.
      rb.setWorldTransform(target);
      // Triggers on the body go along at once, as its solids do (the move from the
      // object's pose is worked out only for a body that has some).
      if (!b.triggers.empty()) {
        const btTransform toTarget = ToBt(position, rotation) * ObjectPose(t).inverse();
        for (ColliderRecord* trigger : b.triggers) {
          if (!trigger->inWorld) continue;
          trigger->object->setWorldTransform(toTarget * ColliderPose(*trigger->component));
          sim->world.updateSingleAabb(trigger->object.get());
        }
      }
      b.moved = true;
      b.moveTargetPosition = position;
      b.moveTargetRotation = rotation;
      b.startLinear = (target.getOrigin() - b.startPose.getOrigin()) / dt;
    } else {
      rb.setCenterOfMassTransform(target);
      b.startPose = target;
    }
  }
}

void PhysicsWorld::Impl::ApplyDrives(float dt) {
  // Stable spring-dampers (implicit in the velocity): a = (k·e - (d + k·dt)·v) / (1 + d·dt + k·dt²).
  auto drive = [dt](const btVector3& error, const btVector3& velocity, float k, float d) {
    return (error * k - velocity * (d + k * dt)) / (1.0f + d * dt + k * dt * dt) * dt;
  };
  for (auto& jp : joints) {
    JointRecord& j = *jp;
    if (!j.constraint) continue;
    const Joint& c = *j.component;
    const float k = c._spring * c._strength;
    const float d = c._damper * c._strength;
    if (k <= 0.0f && d <= 0.0f) continue;
    // A drive between two bodies that no impulse moves (kinematic limbs held on their pose)
    // has nothing to do.
    if (j.body->kind != BodyKind::Dynamic && (j.connected == nullptr || j.connected->kind != BodyKind::Dynamic)) {
      continue;
    }
    // Nor one on a sleeping body: it lies still until something wakes it (and all it is
    // jointed to).
    if (j.body->sleeping || (j.connected != nullptr && j.connected->sleeping)) continue;
    btRigidBody& a = *j.body->body;
    btRigidBody* b = j.connected != nullptr ? j.connected->body.get() : nullptr;
    const btQuaternion rotationB = b != nullptr ? b->getOrientation() : btQuaternion::getIdentity();
    const btQuaternion target = rotationB * (c._hasTarget ? ToBt(c._targetRotation) : j.restRotation);
    const btVector3 error = detail::RotationVector(target * a.getOrientation().inverse());
    const btVector3 relative = a.getAngularVelocity() - (b != nullptr ? b->getAngularVelocity() : btVector3(0, 0, 0));
    const btVector3 change = drive(error, relative, k, d);
    // Equal and opposite angular impulses that change the relative spin by `change`.
    btMatrix3x3 inverseSum = a.getInvInertiaTensorWorld();
    if (b != nullptr) inverseSum += b->getInvInertiaTensorWorld();
    if (std::abs(inverseSum.determinant()) < 1e-20f) continue;
    const btVector3 impulse = inverseSum.inverse() * change;
    a.applyTorqueImpulse(impulse);
    if (b != nullptr) b->applyTorqueImpulse(-impulse);
  }
  for (PosePin* pin : pins) {
    if (!pin->_targetPosition || pin->_weight <= 0.0f) continue;
    RigidBody* component = pin->GetSceneObject().GetComponent<RigidBody>();
    BodyRecord* b = component != nullptr ? component->_record : nullptr;
    if (b == nullptr || b->kind != BodyKind::Dynamic || b->sleeping) continue;
    btRigidBody& rb = *b->body;
    const btTransform pose = detail::ObjectFromBody(*b, rb.getWorldTransform());
    const float w = pin->_weight;
    const btVector3 move = drive(ToBt(*pin->_targetPosition) - pose.getOrigin(), rb.getLinearVelocity(),
                                 pin->_spring * w, pin->_damper * w);
    rb.setLinearVelocity(rb.getLinearVelocity() + move * rb.getLinearFactor());
    if (pin->_targetRotation) {
      const btVector3 error = detail::RotationVector(ToBt(*pin->_targetRotation) * pose.getRotation().inverse());
      const btVector3 turn = drive(error, rb.getAngularVelocity(), pin->_rotationSpring * w, pin->_rotationDamper * w);
      rb.setAngularVelocity(rb.getAngularVelocity() + turn * rb.getAngularFactor());
    }
  }
}

void PhysicsWorld::Impl::WakeTouchedSleepers() {
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (b.sleeping && b.body->getActivationState() != ISLAND_SLEEPING) b.component->WakeUp();
  }
}

void PhysicsWorld::Impl::ProjectJoints() {
  // A hard throw can pull a light limb further off its joint than the solver's gentle
  // position correction brings back in a step; such gaps are closed at once by moving
  // the limb (parents come first, so a chain closes from its root outward).
  for (auto& jp : joints) {
    JointRecord& j = *jp;
    if (!j.constraint || j.body->kind != BodyKind::Dynamic || j.body->sleeping) continue;
    btRigidBody& a = *j.body->body;
    const btVector3 onBody = a.getWorldTransform() * j.anchorOnBody;
    const btVector3 onConnected =
        j.connected != nullptr ? j.connected->body->getWorldTransform() * j.anchorOnConnected : j.anchorOnConnected;
    const btVector3 gap = onConnected - onBody;
    if (gap.length2() <= kProjectionDistance * kProjectionDistance) continue;
    btTransform moved = a.getWorldTransform();
    moved.setOrigin(moved.getOrigin() + gap * (1.0f - kProjectionDistance / gap.length()));
    a.setWorldTransform(moved);
    a.setInterpolationWorldTransform(moved);
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (BodyRecord* b : writeOrder) {
    Transform& t = b->component->GetTransform();
    if (b->kind == BodyKind::Dynamic) {
      btRigidBody& rb = *b->body;
      btTransform pose = rb.getWorldTransform();
      if (!detail::IsFinite(pose) || !detail::IsFinite(rb.getLinearVelocity()) ||
          !detail::IsFinite(rb.getAngularVelocity())) {
        LogError("physics: {}: the simulation went out of bounds; the body is put back at rest",
                 b->component->GetSceneObject().Path());
        rb.setCenterOfMassTransform(b->startPose);
        rb.setInterpolationWorldTransform(b->startPose);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        pose = b->startPose;
      }
      const btTransform object = detail::ObjectFromBody(*b, pose);
      t.SetPositionAndRotation(FromBt(object.getOrigin()), FromBt(object.getRotation()));
    } else if (b->moved) {
      // Exactly where it was sent, not Bullet's rounding of it.
      t.SetPositionAndRotation(b->moveTargetPosition, b->moveTargetRotation);
    }
  }
  for (auto& b : bodies) {
    b->syncedVersion = b->component->GetTransform().WorldVersion();
    for (ColliderRecord* c : b->solids) c->syncedVersion = c->component->GetTransform().WorldVersion();
  }
}

ColliderRecord* PhysicsWorld::Impl::Resolve(const btCollisionObject* object, int part) {
  const int tag = object->getUserIndex();
  if (tag < 0) return nullptr;
  if ((tag & detail::kTagBody) == 0) return static_cast<ColliderRecord*>(object->getUserPointer());
  const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
  if (b->shapeParts.empty()) return nullptr;
  if (b->compound && part >= 0 && static_cast<std::size_t>(part) < b->shapeParts.size()) {
    return b->shapeParts[static_cast<std::size_t>(part)];
  }
  return b->shapeParts.front();
}

btVector3 PhysicsWorld::Impl::VelocityAt(const BodyRecord* body, const btVector3& point) {
  if (body == nullptr) return btVector3(0, 0, 0);
  if (body->kind == BodyKind::Kinematic) return body->startLinear;
  return body->startLinear + body->startAngular.cross(point - body->startPose.getOrigin());
}

void PhysicsWorld::Impl::FindContacts() {
  tracker.BeginStep();
  owner._debugContacts.clear();
  const int manifolds = sim->dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = sim->dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const int t0 = o0->getUserIndex();
    const int t1 = o1->getUserIndex();
    if (t0 < 0 || t1 < 0) continue;
    const bool trigger = ((t0 | t1) & detail::kTagTrigger) != 0;
    // Triggers need a real overlap; solids count from touching on.
    const float threshold = trigger ? 0.0f : kContactSlop;
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.getDistance() >= threshold) continue;
      ColliderRecord* x = Resolve(o0, pt.m_index0);
      ColliderRecord* y = Resolve(o1, pt.m_index1);
      if (x == nullptr || y == nullptr || x == y) continue;
      tracker.Add(x, y, trigger, i, true);
      if (trigger) break;
      owner._debugContacts.push_back(
          {FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), FromBt(pt.m_normalWorldOnB)});
    }
    // A kept point would follow a body that slides along its normal, inside or out, and
    // report an overlap that has ended: trigger pairs start every step afresh.
    if (trigger) m->clearManifold();
  }

  // Bodies that moved further than their own thickness are swept from start to end, so
  // thin triggers on the way are not skipped.
  const CollisionLayers& layers = owner._layers;
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    if (!b.inWorld || !b.component->_continuous || b.sweepRadius <= 0.0f) continue;
    const btTransform& end = b.body->getWorldTransform();
    if ((end.getOrigin() - b.startPose.getOrigin()).length2() <= b.sweepRadius * b.sweepRadius) continue;
    for (std::size_t i = 0; i < b.shapeParts.size(); ++i) {
      ColliderRecord* part = b.shapeParts[i];
      if (part == nullptr || !part->shape.shape->isConvex()) continue;
      const btTransform local =
          b.compound ? b.compound->getChildTransform(static_cast<int>(i)) : btTransform::getIdentity();
      sweepHits.clear();
      TriggerSweep sweep(static_cast<int>(b.serial), sweepHits);
      sweep.m_collisionFilterGroup = static_cast<int>(1u << b.layer);
      sweep.m_collisionFilterMask = static_cast<int>(layers.MaskOf(b.layer));
      sim->world.convexSweepTest(static_cast<const btConvexShape*>(part->shape.shape.get()), b.startPose * local,
                                 end * local, sweep, 0.0f);
      for (ColliderRecord* hit : sweepHits) tracker.Add(part, hit, true, -1, true);
    }
  }

  events.clear();
  begins.clear();
  tracker.FinishStep(events, begins);
}

void PhysicsWorld::Impl::FillCollisionData() {
  // Read from the manifolds now, before any handler can change the world.
  const std::size_t first = events.size() - begins.size();
  for (std::size_t k = 0; k < begins.size(); ++k) {
    const ContactTracker::Found& f = begins[k];
    ContactEvent& e = events[first + k];
    const btPersistentManifold* m = sim->dispatcher.getManifoldByIndexInternal(f.manifold);
    const float towardA = f.aIsBody0 ? 1.0f : -1.0f;
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.getDistance() >= kContactSlop) continue;
      const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      e.contacts.push_back({FromBt(point), FromBt(pt.m_normalWorldOnB * towardA), pt.getDistance()});
    }
    if (e.contacts.empty()) continue;
    const btVector3 point = ToBt(e.contacts.front().point);
    e.relativeVelocity = FromBt(VelocityAt(f.b->body, point) - VelocityAt(f.a->body, point));
  }
}

void PhysicsWorld::Impl::Deliver() {
  auto valid = [](const Handle<Collider>& h, std::uint32_t serial) -> Collider* {
    Collider* c = h.Get();
    return c != nullptr && c->_record != nullptr && c->_record->serial == serial ? c : nullptr;
  };
  // The handlers of one side: on the collider's object and on its body's object.
  auto gather = [this](Collider& self) {
    handlers.clear();
    auto add = [this](const SceneObject& object) {
      for (const auto& component : object.Components()) {
        if (!component->IsActive() || !IsContactHandlerType(*component)) continue;
        handlers.emplace_back(Handle<Component>(component.get()), HandlerOf(*component));
      }
    };
    add(self.GetSceneObject());
    if (RigidBody* body = self.AttachedRigidBody();
        body != nullptr && &body->GetSceneObject() != &self.GetSceneObject()) {
      add(body->GetSceneObject());
    }
  };
  owner._delivering = true;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ContactEvent& e = events[i];
    for (int side = 0; side < 2; ++side) {
      const Handle<Collider>& selfHandle = side == 0 ? e.a : e.b;
      const Handle<Collider>& otherHandle = side == 0 ? e.b : e.a;
      const std::uint32_t selfSerial = side == 0 ? e.serialA : e.serialB;
      const std::uint32_t otherSerial = side == 0 ? e.serialB : e.serialA;
      Collider* self = valid(selfHandle, selfSerial);
      if (self == nullptr || valid(otherHandle, otherSerial) == nullptr) break;
      gather(*self);
      Collision collision;
      if (e.kind == ContactKind::CollisionBegin) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        collision.relativeVelocity = e.relativeVelocity * sign;
        collision.contacts = e.contacts;
        for (ContactPoint& p : collision.contacts) p.normal *= sign;
      }
      for (const auto& [handle, handler] : handlers) {
        // Anything may have changed in the call before: check both sides and the handler.
        self = valid(selfHandle, selfSerial);
        Collider* other = valid(otherHandle, otherSerial);
        Component* component = handle.Get();
        if (self == nullptr || other == nullptr || component == nullptr || !component->IsActive()) continue;
        switch (e.kind) {
          case ContactKind::TriggerEnter:
            handler->OnTriggerEnter(*other);
            break;
          case ContactKind::TriggerStay:
            handler->OnTriggerStay(*other);
            break;
          case ContactKind::TriggerExit:
            handler->OnTriggerExit(*other);
            break;
          case ContactKind::CollisionBegin:
            collision.collider = other;
            collision.object = &other->GetSceneObject();
            collision.body = other->AttachedRigidBody();
            collision.thisCollider = self;
            handler->OnCollisionBegin(collision);
            break;
        }
      }
    }
  }
  owner._delivering = false;
  events.clear();
  begins.clear();
}

// ---------------------------------------------------------------------------------------

void PhysicsWorld::OnPhysicsStepBegin() {
  const Engine* engine = Engine::Current();
  if (engine == nullptr || !engine->GetDrawnPoses().Recording()) return;
  for (auto& b : _impl->bodies) {
    const Transform& t = b->component->GetTransform();
    b->drawnFromPosition = t.Position();
    b->drawnFromRotation = t.Rotation();
    b->drawnFromKnown = true;
  }
}

void PhysicsWorld::Impl::RecordDrawn() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;
  DrawnPoses& drawn = engine->GetDrawnPoses();
  for (auto& b : bodies) {
    if (!b->drawnFromKnown) continue;
    b->drawnFromKnown = false;
    const Transform& t = b->component->GetTransform();
    if (t.Position() != b->drawnFromPosition || t.Rotation() != b->drawnFromRotation) {
      drawn.Record(t, b->drawnFromPosition, b->drawnFromRotation);
    }
  }
}

void PhysicsWorld::OnPhysicsStep(float step) {
  if (!(step > 0.0f)) return;
  Impl& impl = *_impl;
  impl.step = step;
  impl.Flush();
  impl.SyncTransforms();
  impl.RecordStart();
  impl.ApplyMoves(step);
  impl.ApplyDrives(step);
  _lastIterations = _requestedIterations > 0 ? _requestedIterations : kSolverIterations;
  _requestedIterations = 0;
  impl.sim->world.getSolverInfo().m_numIterations = _lastIterations;
  const auto start = std::chrono::steady_clock::now();
  impl.sim->world.stepSimulation(step, 0, step);
  _simulationSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++_stepCount;
  impl.WakeTouchedSleepers();
  impl.ProjectJoints();
  impl.WriteBack();
  impl.RecordDrawn();
  impl.FindContacts();
  impl.FillCollisionData();
  impl.Deliver();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                std::uint32_t layerMask) {
  if (!math::IsFinite(origin) || !math::IsFinite(direction) || !std::isfinite(maxDistance)) {
    LogError("physics: rejected a ray with a non-finite origin, direction or length");
    return std::nullopt;
  }
  const float length = glm::length(direction);
  if (length <= 0.0f || maxDistance <= 0.0f) return std::nullopt;
  _impl->Flush();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + direction / length * maxDistance);
  SolidRay ray(layerMask);
  _impl->sim->world.rayTest(from, to, ray);
  if (!ray.hasHit()) return std::nullopt;
  ColliderRecord* record = Impl::Resolve(ray.m_collisionObject, ray.part);
  if (record == nullptr) return std::nullopt;
  RaycastHit hit;
  hit.collider = record->component;
  hit.distance = ray.m_closestHitFraction * maxDistance;
  hit.point = origin + direction / length * hit.distance;
  hit.normal = math::SafeNormalize(FromBt(ray.normal));
  return hit;
}

std::vector<DebugShape> PhysicsWorld::DebugShapes() {
  std::vector<DebugShape> shapes;
  shapes.reserve(_impl->known.size());
  for (Collider* c : _impl->known) shapes.push_back(DebugShapeOf(*c));
  return shapes;
}

DebugShape PhysicsWorld::DebugShapeOf(Collider& c) {
  const Transform& t = c.GetTransform();
  const ColliderShape scaled = detail::ScaledShape(c.Shape(), t.LossyScale());
  DebugShape s;
  s.kind = scaled.kind;
  s.position = t.TransformPoint(c.Center());
  s.rotation = t.Rotation();
  s.size = scaled.kind == ShapeKind::Box ? scaled.size : Vec3(0.0f);
  s.radius = scaled.kind == ShapeKind::Sphere || scaled.kind == ShapeKind::Capsule ? scaled.radius : 0.0f;
  s.height = scaled.kind == ShapeKind::Capsule ? scaled.height : 0.0f;
  s.axis = scaled.axis;
  s.isTrigger = c.IsTrigger();
  s.enabled = c.IsInWorld();
  s.collider = Handle<Collider>(&c);
  return s;
}

const std::vector<Collider*>& PhysicsWorld::KnownColliders() const { return _impl->known; }
}  // namespace salto
