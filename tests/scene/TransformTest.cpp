// Transforms: the axis and Euler conventions, world and local placement, re-parenting.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/SceneObject.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

// Euler takes degrees as x, y, z. These cases also pin the axes: forward is +z, right is +x and up
// is +y.
TEST(MathConventions, EulerAnglesTurnZThenXThenY) {
  // q = qy · qx · qz
  const Quat q = math::Euler(30, 40, 50);
  // The rightmost factor acts on a vector first, so z turns first and y last. Three different
  // non-zero angles make a swapped order show as a different rotation.
  const Quat expected = math::AngleAxis(40, math::kUp) * math::AngleAxis(30, math::kRight) *
                        math::AngleAxis(50, math::kForward);
  EXPECT_TRUE(QuatNear(q, expected));
  // Pitching by +90° about x turns forward down and up forward.
  EXPECT_TRUE(VecNear(math::Forward(math::Euler(90, 0, 0)), Vec3(0, -1, 0)));
  EXPECT_TRUE(VecNear(math::Up(math::Euler(90, 0, 0)), Vec3(0, 0, 1)));
  // A positive yaw turns +z towards +x, so 90° lands on +x and 180° on -z.
  EXPECT_TRUE(VecNear(math::Forward(math::Euler(0, 90, 0)), Vec3(1, 0, 0)));
  EXPECT_TRUE(VecNear(math::Forward(math::Euler(0, 180, 0)), Vec3(0, 0, -1)));
}

TEST(MathConventions, EulerRoundTrips) {
  const Vec3 angles[] = {{0, 0, 0}, {10, 20, 30}, {350, 100, 5}, {45, 270, 180}, {80, 10, 300}};
  for (const Vec3& a : angles) {
    SCOPED_TRACE(math::ToString(a));
    // Rotations are compared, not angles, because several triples name the same turn: 350° about x
    // equals -10°. Pitch here stays short of 90°, where y and z would turn about one axis and
    // could not be told apart.
    EXPECT_TRUE(QuatNear(math::Euler(math::ToEuler(math::Euler(a))), math::Euler(a)));
  }
}

TEST(MathConventions, LookRotation) {
  EXPECT_TRUE(QuatNear(math::LookRotation(Vec3(0, 0, 1)), math::Identity()));
  EXPECT_TRUE(QuatNear(math::LookRotation(Vec3(0)), math::Identity()));  // zero forward
  // This forward has length √2, so the result must not depend on its length. The up hint is
  // already at right angles to it and is kept exactly.
  const Quat q = math::LookRotation(Vec3(1, 0, 1), Vec3(0, 1, 0));
  EXPECT_TRUE(VecNear(math::Forward(q), glm::normalize(Vec3(1, 0, 1))));
  EXPECT_TRUE(VecNear(math::Up(q), Vec3(0, 1, 0)));
  // Parallel vectors have a zero cross product and give no right axis. Only forward is checked,
  // since the roll is then a free choice.
  const Quat up = math::LookRotation(Vec3(0, 1, 0), Vec3(0, 1, 0));  // up parallel to forward
  EXPECT_TRUE(VecNear(math::Forward(up), Vec3(0, 1, 0)));
  const Quat sideUp = math::LookRotation(Vec3(0, 0, 1), Vec3(1, 0, 0));  // up hint along right
  EXPECT_TRUE(VecNear(math::Up(sideUp), Vec3(1, 0, 0)));
}

// The angle at a quarter of the way tells the arcs apart. Identity to yaw is 120°, so the shorter
// arc gives 30°; blending straight towards -yaw would cover 240° and give 60°.
TEST(MathConventions, SlerpRunsFromOneEndToTheOtherAlongTheShorterArc) {
  struct Case {
    const char* name;
    Quat a, b;
  };
  const Quat yaw = math::Euler(0, 120, 0);
  // The close and equal pairs cover the range where the sine of the angle between the ends nears
  // zero and a plain slerp formula would divide by it.
  const Case cases[] = {{"far apart", math::Identity(), yaw},
                        {"the other sign of the same end", math::Identity(), -yaw},
                        {"close together", math::Euler(0, 10, 0), math::Euler(0, 11, 0)},
                        {"equal", yaw, yaw}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(QuatNear(math::Slerp(c.a, c.b, 0.0f), c.a, 1e-3f));
    EXPECT_TRUE(QuatNear(math::Slerp(c.a, c.b, 1.0f), c.b, 1e-3f));
    EXPECT_TRUE(QuatNear(math::Slerp(c.a, c.b, -2.0f), c.a, 1e-3f)) << "clamped";
    EXPECT_TRUE(QuatNear(math::Slerp(c.a, c.b, 3.0f), c.b, 1e-3f)) << "clamped";
    EXPECT_NEAR(math::Angle(c.a, math::Slerp(c.a, c.b, 0.25f)), 0.25f * math::Angle(c.a, c.b), 1e-2f);
    // The blend must stay a unit quaternion, because one of another length also distorts the
    // vectors it turns.
    EXPECT_NEAR(glm::length(math::Slerp(c.a, c.b, 1.0f)), 1.0f, 1e-6f);
  }
}

class TransformTest : public SceneFixture {
 protected:
  // Parent has an offset, a turn and a scale, so leaving one out changes Child's world position.
  // Other is a second root with neither turn nor scale.
  TransformTest() {
    LoadScene(R"({"objects": [
      {"name": "Parent", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "children": [{"name": "Child", "position": [0, 0, 1]}]},
      {"name": "Other", "position": [-5, 0, 0]}
    ]})");
    parent = Find("/Parent");
    child = Find("/Parent/Child");
    other = Find("/Other");
  }
  // Looked up once by path. The tests keep using these pointers after re-parenting has changed the
  // paths.
  SceneObject* parent = nullptr;
  SceneObject* child = nullptr;
  SceneObject* other = nullptr;
};

TEST_F(TransformTest, WorldPlacementComposesParents) {
  // Local (0,0,1) under a parent turned 90° about y and scaled 2: two metres along +x.
  EXPECT_TRUE(VecNear(child->GetTransform().Position(), Vec3(3, 2, 3)));
  EXPECT_TRUE(VecNear(child->GetTransform().Forward(), Vec3(1, 0, 0)));
  // The offset from the parent is (0,0,4). Undoing the 90° yaw gives (-4,0,0), and dividing by the
  // scale of 2 gives the local (-2,0,0).
  child->GetTransform().SetPosition(Vec3(1, 2, 7));
  EXPECT_TRUE(VecNear(child->GetTransform().LocalPosition(), Vec3(-2, 0, 0)));
  EXPECT_TRUE(VecNear(child->GetTransform().InverseTransformPoint(child->GetTransform().TransformPoint(Vec3(1, 2, 3))),
                      Vec3(1, 2, 3)));
}

TEST_F(TransformTest, ReparentKeepingOrNotKeepingTheWorldPlacement) {
  const Vec3 world = child->GetTransform().Position();
  const Quat rotation = child->GetTransform().Rotation();
  // With true, the local values are recomputed: world (3,2,3) under Other at (-5,0,0) becomes
  // local (8,2,3).
  child->SetParent(other, true);
  EXPECT_TRUE(VecNear(child->GetTransform().Position(), world));
  EXPECT_TRUE(QuatNear(child->GetTransform().Rotation(), rotation));
  const Vec3 local = child->GetTransform().LocalPosition();
  // With false, the local (8,2,3) stays and the world position moves: scaled to (16,4,6), turned
  // to (6,4,-16), then offset to (7,6,-13).
  child->SetParent(parent, false);
  EXPECT_TRUE(VecNear(child->GetTransform().LocalPosition(), local));
  EXPECT_EQ(child->Parent(), parent);
  // A null parent makes the object a root, added after the existing ones. World and local
  // positions then coincide.
  child->SetParent(nullptr, true);
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_EQ(GetEngine().ActiveScene()->Roots().back(), child);
  EXPECT_TRUE(VecNear(child->GetTransform().Position(), child->GetTransform().LocalPosition()));
}

TEST_F(TransformTest, RotateAroundAPointTurnsPositionAndRotation) {
  Transform& t = other->GetTransform();
  t.SetPosition(Vec3(0, 0, 2));
  t.SetRotation(math::Identity());
  // The offset from the pivot is (0,0,1). A turn of +90° about x takes it to (0,-1,0), so the
  // position becomes (0,-1,1), and the forward axis turns the same way.
  t.RotateAround(Vec3(0, 0, 1), math::kRight, 90.0f);
  EXPECT_TRUE(VecNear(t.Position(), Vec3(0, -1, 1)));
  EXPECT_TRUE(VecNear(t.Forward(), Vec3(0, -1, 0)));
}

// Versions are compared only for equality; the test relies on no order or step size.
TEST_F(TransformTest, WorldVersionChangesWithAnAncestor) {
  Transform& t = child->GetTransform();
  const auto before = t.WorldVersion();
  parent->GetTransform().SetLocalPosition(Vec3(0));
  const auto moved = t.WorldVersion();
  EXPECT_NE(moved, before);
  // Every change between two reads shows at the next read, however many come, and
  // wherever in the chain: the parent twice, then the child itself, then the parent.
  parent->GetTransform().SetLocalPosition(Vec3(1, 0, 0));
  parent->GetTransform().SetLocalPosition(Vec3(2, 0, 0));
  // No read happens between the two parent moves, so a scheme that merely flipped a flag on each
  // change would miss the pair.
  const auto twice = t.WorldVersion();
  EXPECT_NE(twice, moved);
  t.SetPositionAndRotation(Vec3(4, 0, 0), math::Euler(0, 45, 0));
  const auto own = t.WorldVersion();
  EXPECT_NE(own, twice);
  parent->GetTransform().SetLocalRotation(math::Identity());
  EXPECT_NE(t.WorldVersion(), own);
  EXPECT_EQ(t.WorldVersion(), t.WorldVersion());  // unchanged between two reads
}

TEST_F(TransformTest, TheInverseMatrixFollowsEveryChange) {
  Transform& p = parent->GetTransform();
  Transform& t = child->GetTransform();
  p.SetLocalScale(Vec3(1, 2, 3));  // non-uniform under a turn: the matrix shears
  t.SetLocalRotation(math::Euler(30, 0, 10));
  const Vec3 world(3, -1, 2);
  // Each pass reads the matrices first, then changes child and parent, so the next pass would
  // catch an inverse left over from the earlier placement.
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE(change);
    EXPECT_TRUE(VecNear(t.TransformPoint(t.InverseTransformPoint(world)), world, 1e-4f));
    // The round trip above would also pass if both directions were stale together. Here the
    // inverse is measured against one computed afresh from the forward matrix; w = 1 makes the
    // translation count.
    EXPECT_TRUE(VecNear(Vec3(glm::inverse(t.LocalToWorld()) * Vec4(world, 1.0f)), t.InverseTransformPoint(world), 1e-4f));
    // A child placed by a world pose lands there, under the changed parent.
    t.SetPositionAndRotation(world, math::Euler(0, 0, 20));
    EXPECT_TRUE(VecNear(t.Position(), world, 1e-4f));
    EXPECT_TRUE(QuatNear(t.Rotation(), math::Euler(0, 0, 20)));
    p.SetLocalRotation(math::Euler(10.0f * static_cast<float>(change), 20, 0));
  }
}

TEST_F(TransformTest, TheWorldMatrixIsEachParentsMatrixTimesTranslationRotationScale) {
  Transform& p = parent->GetTransform();
  Transform& t = child->GetTransform();
  // A third level is needed to see whether shear arising between the upper two reaches the objects
  // below.
  Transform& grandchild = child->CreateChild("Grandchild")->GetTransform();
  auto trs = [](const Transform& x) {
    return glm::translate(Mat4(1.0f), x.LocalPosition()) * glm::mat4_cast(x.LocalRotation()) *
           glm::scale(Mat4(1.0f), x.LocalScale());
  };
  const Vec3 scales[] = {{2, 2, 2}, {1, 2, 3}, {-1, 0.5f, 4}};
  for (const Vec3& scale : scales) {
    SCOPED_TRACE(math::ToString(scale));
    p.SetLocalScale(scale);  // uniform, non-uniform under a turn (a shear below it), mirrored
    t.SetLocalRotation(math::Euler(30, -20, 10));
    t.SetLocalScale(Vec3(0.5f, 1, 2));
    grandchild.SetLocalPosition(Vec3(0.3f, -1, 2));
    grandchild.SetLocalRotation(math::Euler(-70, 5, 45));
    // Parents stand on the left because a point passes through the grandchild's own matrix first.
    // The parent is a root, so its local matrix is also its world matrix.
    const Mat4 expected = trs(p) * trs(t) * trs(grandchild);
    const Mat4& world = grandchild.LocalToWorld();
    for (int column = 0; column < 4; ++column) {
      EXPECT_TRUE(VecNear(Vec3(world[column]), Vec3(expected[column]), 1e-5f)) << "column " << column;
      // The bottom row must be exactly 0, 0, 0, 1, hence no tolerance.
      EXPECT_EQ(world[column][3], column == 3 ? 1.0f : 0.0f);
    }
    // World rotation is the product of the local rotations, with scale left out. Under shear or
    // mirroring it could not simply be read back from the matrix axes.
    EXPECT_TRUE(QuatNear(grandchild.Rotation(), p.LocalRotation() * t.LocalRotation() * grandchild.LocalRotation()));
  }
}

TEST_F(TransformTest, MakingAnObjectItsOwnChildIsRefused) {
  // Hanging the parent below its own child would close a loop in the hierarchy. The failed engine
  // check arrives as an exception through the hook set in the test main.
  EXPECT_THROW(parent->SetParent(child), AssertionFailure);
}

}  // namespace
}  // namespace salto::test
