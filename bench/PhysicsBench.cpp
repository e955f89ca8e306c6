// Physics figures: one step of a level-sized world through our components, and the same
// bodies stepped by Bullet directly, to show what the component layer costs.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/FigureReporter.h"
#include "engine/core/Log.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace salto::bench {
namespace {

// Seconds per step: at 5 m/s the runner moves 5 * 0.02 = 0.1 m in each.
constexpr float kStep = 0.02f;
constexpr float kTrackEnd = 390.0f;

// The level: a 400 m track of 40 boxes, 15 trigger volumes along it, the player's
// kinematic capsule running at 5 m/s, and an 11-limb ragdoll lying on the track.
struct Box {
  btVector3 position;
  btVector3 size;
};
struct Limb {
  const char* name;
  // The parent has to stand earlier in the list, because RawLevel looks up its body while it is
  // still building the later ones.
  int parent;  // index into the limbs, -1 for the root
  btVector3 position;
  float radius;  // capsules along y
  // Length of the straight part without the round ends; the scene's collider gets height + 2 *
  // radius, for the hips 0.3 + 0.24 = 0.54.
  float height;
  float mass;
  bool hinge;
  btVector3 anchor;  // world point of the joint to the parent
};

std::vector<Box> TrackBoxes() {
  std::vector<Box> boxes;
  for (int i = 0; i < 40; ++i) boxes.push_back({btVector3(0, -0.25f, 5.0f + 10.0f * i), btVector3(4, 0.5f, 10)});
  return boxes;
}

// Gates 1 m thick every 25 m, from z = 20 to 20 + 25 * 14 = 370, so the runner passes all of them
// before it goes back at kTrackEnd.
std::vector<Box> Triggers() {
  std::vector<Box> boxes;
  for (int i = 0; i < 15; ++i) boxes.push_back({btVector3(0, 1.5f, 20.0f + 25.0f * i), btVector3(4, 3, 1)});
  return boxes;
}

// A ragdoll lying along +x at z = -1.5 … lies just beside the runner's path, on the track.
std::vector<Limb> Ragdoll() {
  // The radius of the thickest limbs, so these start just touching the track and the thinner ones
  // drop a little, the head by 0.12 - 0.1 = 0.02.
  const float y = 0.12f;
  return {
      {"Hips", -1, btVector3(0, y, 2), 0.12f, 0.3f, 10, false, btVector3(0, 0, 0)},
      {"Spine", 0, btVector3(0.3f, y, 2), 0.12f, 0.3f, 8, false, btVector3(0.15f, y, 2)},
      {"Head", 1, btVector3(0.6f, y, 2), 0.1f, 0.2f, 4, false, btVector3(0.45f, y, 2)},
      {"UpperArmL", 1, btVector3(0.35f, y, 2.3f), 0.05f, 0.3f, 2, false, btVector3(0.35f, y, 2.15f)},
      {"LowerArmL", 3, btVector3(0.35f, y, 2.6f), 0.04f, 0.3f, 1.5f, true, btVector3(0.35f, y, 2.45f)},
      {"UpperArmR", 1, btVector3(0.35f, y, 1.7f), 0.05f, 0.3f, 2, false, btVector3(0.35f, y, 1.85f)},
      {"LowerArmR", 5, btVector3(0.35f, y, 1.4f), 0.04f, 0.3f, 1.5f, true, btVector3(0.35f, y, 1.55f)},
      {"ThighL", 0, btVector3(-0.3f, y, 2.1f), 0.07f, 0.45f, 6, false, btVector3(-0.1f, y, 2.1f)},
      {"ShinL", 7, btVector3(-0.75f, y, 2.1f), 0.06f, 0.45f, 3, true, btVector3(-0.52f, y, 2.1f)},
      {"ThighR", 0, btVector3(-0.3f, y, 1.9f), 0.07f, 0.45f, 6, false, btVector3(-0.1f, y, 1.9f)},
      {"ShinR", 9, btVector3(-0.75f, y, 1.9f), 0.06f, 0.45f, 3, true, btVector3(-0.52f, y, 1.9f)},
  };
}

std::string Vec(const btVector3& v) { return fmt::format("[{}, {}, {}]", v.x(), v.y(), v.z()); }

std::string LevelSceneJson() {
  std::string objects;
  // Puts the separator before each object but the first, as JSON allows no trailing comma.
  auto add = [&objects](const std::string& object) { objects += (objects.empty() ? "" : ",\n") + object; };
  int n = 0;
  for (const Box& b : TrackBoxes()) {
    add(fmt::format(
        R"({{"name": "Track{}", "position": {}, "components": [{{"BoxCollider": {{"size": {}, "layer": "Track"}}}}]}})",
        n++, Vec(b.position), Vec(b.size)));
  }
  n = 0;
  for (const Box& b : Triggers()) {
    add(fmt::format(
        R"({{"name": "Gate{}", "position": {}, "components": [{{"BoxCollider": {{"size": {}, "isTrigger": true, "layer": "Trigger"}}}}]}})",
        n++, Vec(b.position), Vec(b.size)));
  }
  add(R"({"name": "Player", "position": [0, 1.7, 5], "components": [{"RigidBody": {"isKinematic": true}},
         {"CapsuleCollider": {"height": 3.2, "radius": 0.25, "layer": "Player"}}]})");
  const std::vector<Limb> limbs = Ragdoll();
  for (const Limb& l : limbs) {
    std::string joint;
    if (l.parent >= 0) {
      const btVector3 anchor = l.anchor - l.position;
      joint = fmt::format(
          R"(, {{"Joint": {{"kind": "{}", "connectedBody": "/{}", "anchor": {}, "axis": [0, 0, 1], "swingAxis": [0, 1, 0],
                 "lowerLimit": -10, "upperLimit": 120, "swingLimit1": 45, "swingLimit2": 45, "twistLimit": 20}}}})",
          l.hinge ? "Hinge" : "ConeTwist", limbs[static_cast<std::size_t>(l.parent)].name, Vec(anchor));
    }
    add(fmt::format(
        R"({{"name": "{}", "position": {}, "rotation": [0, 0, 90], "components": [{{"RigidBody": {{"mass": {}}}}},
             {{"CapsuleCollider": {{"height": {}, "radius": {}, "layer": "Ragdoll"}}}}{}]}})",
        l.name, Vec(l.position), l.mass, l.height + 2 * l.radius, l.radius, joint));
  }
  return R"({"scene": "level", "objects": [)" + objects + "]}";
}

/// The same bodies built straight in Bullet, filtered alike (track, triggers, the player
/// and the ragdoll on their layers), with the same solver settings.
class RawLevel {
 public:
  RawLevel() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = 20;
    // Bullet tests a pair only when each side's mask holds the other's group. The player's mask
    // names just the triggers, so it meets neither track nor ragdoll.
    enum : int { kTrack = 1, kTrigger = 2, kPlayer = 4, kRagdoll = 8 };
    for (const Box& b : TrackBoxes()) {
      shapes.push_back(std::make_unique<btBoxShape>(b.size * 0.5f));
      auto* body = AddBody(0, shapes.back().get(), btTransform(btQuaternion::getIdentity(), b.position));
      world.addRigidBody(body, kTrack, kRagdoll);
    }
    for (const Box& b : Triggers()) {
      shapes.push_back(std::make_unique<btBoxShape>(b.size * 0.5f));
      objects.push_back(std::make_unique<btCollisionObject>());
      btCollisionObject& o = *objects.back();
      o.setCollisionShape(shapes.back().get());
      o.setWorldTransform(btTransform(btQuaternion::getIdentity(), b.position));
      o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      world.addCollisionObject(&o, kTrigger, kPlayer | kRagdoll);
      // Adding a static rigid body puts it to sleep, but a plain collision object stays active, so
      // this is done by hand; with forced updates off, sleeping objects skip the bounding box
      // refresh.
      o.forceActivationState(ISLAND_SLEEPING);
    }
    // Bullet's capsule height leaves out the round ends: 2.7 + 2 * 0.25 = 3.2, the height the
    // scene gives its player.
    shapes.push_back(std::make_unique<btCapsuleShape>(0.25f, 2.7f));
    player = AddBody(0, shapes.back().get(), btTransform(btQuaternion::getIdentity(), btVector3(0, 1.7f, 5)));
    player->setCollisionFlags(player->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    world.addRigidBody(player, kPlayer, kTrigger);
    // The zero mass also set the static flag, so adding the body put it to sleep; it has to be
    // active for its bounding box and velocity to follow the poses Step sets.
    player->forceActivationState(DISABLE_DEACTIVATION);

    const std::vector<Limb> limbs = Ragdoll();
    // A quarter turn about z lays the capsules' y axis along x, as the 90 degrees in the scene
    // text do.
    const btQuaternion lying(btVector3(0, 0, 1), SIMD_HALF_PI);
    for (const Limb& l : limbs) {
      shapes.push_back(std::make_unique<btCapsuleShape>(l.radius, l.height));
      btRigidBody* body = AddBody(l.mass, shapes.back().get(), btTransform(lying, l.position));
      // A limb that moves farther than this in one step is swept, so that it does not skip past a
      // contact; for a lower arm that means above 0.04 / 0.02 = 2 m/s.
      body->setCcdMotionThreshold(l.radius);
      body->setCcdSweptSphereRadius(0.9f * l.radius);
      world.addRigidBody(body, kRagdoll, kTrack | kTrigger | kRagdoll);
      body->forceActivationState(DISABLE_DEACTIVATION);
      // Done before the check for a parent, so that the root is listed too and the indices match
      // those of the limbs.
      limbBodies.push_back(body);
      if (l.parent < 0) continue;
      btRigidBody* parent = limbBodies[static_cast<std::size_t>(l.parent)];
      // The frames our joints build for these limbs (axis along z, swing axis along -x).
      btMatrix3x3 basis;
      if (l.hinge) {
        basis.setValue(-1, 0, 0, 0, -1, 0, 0, 0, 1);  // the hinge turns about the frame's z
      } else {
        basis.setValue(0, -1, 0, 0, 0, -1, 1, 0, 0);  // the cone twists about the frame's x
      }
      // One world frame at the anchor, expressed in each body's own space, so the two sides
      // coincide at the start and the solver has no error to correct.
      const btTransform frame(basis, l.anchor);
      const btTransform inA = body->getWorldTransform().inverse() * frame;
      const btTransform inB = parent->getWorldTransform().inverse() * frame;
      if (l.hinge) {
        auto hinge = std::make_unique<btHingeConstraint>(*body, *parent, inA, inB, false);
        hinge->setLimit(-0.17f, 2.1f, 0.9f, 0.3f, 1.0f);
        constraints.push_back(std::move(hinge));
      } else {
        auto cone = std::make_unique<btConeTwistConstraint>(*body, *parent, inA, inB);
        // Two swings of 45 degrees and a twist of 20, in radians; the other three values are
        // softness, bias and relaxation.
        cone->setLimit(0.785f, 0.785f, 0.35f, 1.0f, 0.3f, 1.0f);
        constraints.push_back(std::move(cone));
      }
      // True turns off collisions between the two linked bodies, which may overlap at the joint,
      // as hips and spine do.
      world.addConstraint(constraints.back().get(), true);
    }
  }
  // The world holds plain pointers, and the vectors are destroyed before it because they are
  // declared after it, so it must let go of everything first. Constraints go before the bodies
  // they link.
  ~RawLevel() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    // Backwards, since each removal shrinks the array.
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
      world.removeCollisionObject(world.getCollisionObjectArray()[i]);
  }

  void Step() {
    btTransform pose = player->getWorldTransform();
    if (pose.getOrigin().z() > kTrackEnd) {
      pose.setOrigin(btVector3(0, 1.7f, 5));
      player->setWorldTransform(pose);
      // Bullet derives a kinematic body's velocity from the change since this pose; without the
      // reset the jump of about 385 m would count as 385 / 0.02 = 19,250 m/s.
      player->setInterpolationWorldTransform(pose);
    } else {
      pose.setOrigin(pose.getOrigin() + btVector3(0, 0, 5.0f * kStep));
      player->setWorldTransform(pose);
    }
    // With 0 substeps Bullet makes one step of exactly the given time, without saving up a
    // remainder.
    world.stepSimulation(kStep, 0, kStep);
  }

 private:
  // Makes and owns the body but leaves adding it to the world to the caller, who sets flags and
  // picks the layers. Without a motion state, the pose is read and written on the body itself.
  btRigidBody* AddBody(float mass, btCollisionShape* shape, const btTransform& pose) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    return bodies.back().get();
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  std::vector<btRigidBody*> limbBodies;
  btRigidBody* player = nullptr;
};

void PhysicsLevelStep(benchmark::State& state) {
  LogCapture quiet;
  Engine engine;
  PhysicsWorld& world = engine.AddSubsystem<PhysicsWorld>();
  world.SetLayers(
      CollisionLayers::FromText(
          R"({"layers": ["Default", "Player", "Ragdoll", "Track", "Trigger"], "ignore": [["Player", "Ragdoll"]]})",
          "bench")
          .Value());
  Result<Scene*> scene = LoadSceneFromText(LevelSceneJson(), "level", LoadMode::Single);
  if (!scene) {
    state.SkipWithError(scene.GetError().ToString().c_str());
    return;
  }
  RigidBody* player = scene.Value()->Find("/Player")->GetComponent<RigidBody>();
  auto ourStep = [&] {
    if (player->Position().z > kTrackEnd) {
      player->SetPosition(Vec3(0, 1.7f, 5));
    } else {
      player->MovePosition(player->Position() + Vec3(0, 0, 5.0f * kStep));
    }
    // The subsystem is stepped directly, without an engine frame around it, so the figure covers
    // just the runner's move and this call.
    world.OnPhysicsStep(kStep);
  };
  RawLevel raw;
  // Let the ragdolls settle on the track in both worlds.
  for (int i = 0; i < 200; ++i) {
    ourStep();
    raw.Step();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{0};
  Clock::duration bullet{0};
  std::int64_t steps = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    // Both worlds step in each iteration, so slow phases of the machine tend to fall on both
    // figures alike; the middle clock reading ends one span and starts the other.
    ourStep();
    const auto b = Clock::now();
    raw.Step();
    const auto c = Clock::now();
    ours += b - a;
    bullet += c - b;
    ++steps;
  }
  const double oursUs = std::chrono::duration<double, std::micro>(ours).count() / static_cast<double>(steps);
  const double rawUs = std::chrono::duration<double, std::micro>(bullet).count() / static_cast<double>(steps);
  ReportFigure(state, "physics-step-us-level", "us", oursUs);
  ReportFigure(state, "physics-step-us-level-raw-bullet", "us", rawUs);
  ReportFigure(state, "physics-overhead-ratio", "x", oursUs / rawUs);
}

// The static object below registers the component types before the benchmarks run, since the scene
// text refers to components by name.
struct Registration {
  Registration() {
    RegisterEngineComponents();
    RegisterPhysicsComponents();
  }
} registration;

}  // namespace

// The library may run the function several times with growing iteration counts, and each run
// builds and settles both worlds anew, outside the timed spans.
BENCHMARK(PhysicsLevelStep)->MinTime(2.0);

}  // namespace salto::bench
