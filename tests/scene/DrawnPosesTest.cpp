// Drawing between physics steps: the pose a transform is drawn with from the records of
// the last step and the frame's step fraction, what hangs below it, what code moved after
// the step, poses placed or turned ahead for one frame; and where OnEarlyUpdate sits in
// the frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

class DrawnPosesTest : public SceneFixture {
 protected:
  DrawnPosesTest() {
    LoadScene(R"({"objects": [{"name": "Body", "position": [1, 0, 0], "children": [
                    {"name": "Mesh", "position": [0, 2, 0]}]},
                  {"name": "Still", "position": [5, 0, 0]}]})");
  }
  Transform& At(const char* path) { return Find(path)->GetTransform(); }
  DrawnPoses& Drawn() { return GetEngine().GetDrawnPoses(); }
  /// As a step would: Body moves from (1, 0, 0) unturned to (3, 0, 0) turned 90° about y.
  void StepBody() {
    Transform& body = At("/Body");
    const Vec3 from = body.Position();
    const Quat fromRotation = body.Rotation();
    body.SetPositionAndRotation(Vec3(3, 0, 0), math::Euler(0, 90, 0));
    Drawn().BeginStep();
    Drawn().Record(body, from, fromRotation);
  }
};

TEST_F(DrawnPosesTest, AStepsRecordIsDrawnBetweenItsTwoPosesAtTheFractionAndCarriesTheChildren) {
  StepBody();
  struct Case {
    float fraction;
    Vec3 position;
    float yaw;
  };
  const Case cases[] = {{0.0f, {1, 0, 0}, 0.0f}, {0.25f, {1.5f, 0, 0}, 22.5f}, {1.0f, {3, 0, 0}, 90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    Drawn().SetFraction(c.fraction);
    EXPECT_TRUE(VecNear(DrawnPosition(At("/Body")), c.position, 1e-5f));
    EXPECT_TRUE(QuatNear(DrawnRotation(At("/Body")), math::Euler(0, c.yaw, 0)));
    // The child 2 m above rides along; the stepped transforms are untouched.
    EXPECT_TRUE(VecNear(DrawnPosition(At("/Body/Mesh")), c.position + Vec3(0, 2, 0), 1e-5f));
    EXPECT_TRUE(VecNear(Vec3(DrawnMatrix(At("/Body/Mesh"))[3]), c.position + Vec3(0, 2, 0), 1e-5f));
    EXPECT_TRUE(QuatNear(DrawnRotation(At("/Body/Mesh")), math::Euler(0, c.yaw, 0)));
    EXPECT_EQ(At("/Body").Position(), Vec3(3, 0, 0));
    EXPECT_EQ(DrawnMatrix(At("/Still")), At("/Still").LocalToWorld()) << "not moved by the step";
  }
  Drawn().BeginStep();
  EXPECT_EQ(DrawnPosition(At("/Body")), Vec3(3, 0, 0)) << "a step that does not move it draws it where it is";
}

TEST_F(DrawnPosesTest, WhatCodeMovesAfterTheStepShowsAtOnceLessTheStepsRemainingMotion) {
  StepBody();
  Drawn().SetFraction(0.5f);
  At("/Body").SetPosition(Vec3(10, 0, 0));  // a contact handler puts her on a line
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body")), Vec3(9, 0, 0), 1e-5f)) << "half the step's 2 m is still to come";
  At("/Body").SetRotation(math::Euler(0, 180, 0));  // a turn written every frame
  EXPECT_TRUE(QuatNear(DrawnRotation(At("/Body")), math::Euler(0, 135, 0)));
}

TEST_F(DrawnPosesTest, APlacedPoseWinsForItsFrameOnlyAndDeadRecordsAreIgnored) {
  StepBody();
  Drawn().SetFraction(0.5f);
  Drawn().SetDrawn(At("/Body/Mesh"), Vec3(0, 7, 0), math::Identity());
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body/Mesh")), Vec3(0, 7, 0), 1e-5f));
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body")), Vec3(2, 0, 0), 1e-5f)) << "its parent is still interpolated";
  Drawn().BeginFrame();
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body/Mesh")), Vec3(2, 2, 0), 1e-5f));

  // A record whose transform is gone does not reach another object.
  SceneObject::Destroy(Find("/Body"));
  GetEngine().FlushDestroyed();
  EXPECT_EQ(Drawn().RecordCount(), 1u);
  EXPECT_EQ(DrawnMatrix(At("/Still")), At("/Still").LocalToWorld());
}

TEST_F(DrawnPosesTest, ALeadTurnsItAndWhatHangsBelowAboutItsDrawnPositionForItsFrameOnly) {
  StepBody();
  Drawn().SetFraction(0.5f);  // drawn at (2, 0, 0), turned 45° about y
  const Quat lead = math::AngleAxis(90.0f, Vec3(0, 0, 1));
  Drawn().SetLead(At("/Body"), lead);
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body")), Vec3(2, 0, 0), 1e-5f)) << "turned about its drawn position";
  EXPECT_TRUE(QuatNear(DrawnRotation(At("/Body")), lead * math::Euler(0, 45, 0)));
  // The child 2 m above swings round with it: 90° about z puts it 2 m to the -x side.
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body/Mesh")), Vec3(0, 0, 0), 1e-5f));
  EXPECT_TRUE(VecNear(Vec3(DrawnMatrix(At("/Body/Mesh"))[3]), Vec3(0, 0, 0), 1e-5f));
  // A pose drawn apart from it (a limb) is brought along; the stepped transforms are not.
  Vec3 position(3, 0, 0);
  Quat rotation = math::Identity();
  Drawn().ApplyLead(At("/Body"), position, rotation);
  EXPECT_TRUE(VecNear(position, Vec3(2, 1, 0), 1e-5f));
  EXPECT_TRUE(QuatNear(rotation, lead));
  EXPECT_EQ(At("/Body").Position(), Vec3(3, 0, 0));
  // A child placed for the frame is drawn where it was placed, not turned again.
  Drawn().SetDrawn(At("/Body/Mesh"), Vec3(0, 7, 0), math::Identity());
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body/Mesh")), Vec3(0, 7, 0), 1e-5f));
  // Without a step record it turns the transform where it stands.
  Drawn().SetLead(At("/Still"), lead);
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Still")), Vec3(5, 0, 0), 1e-5f));
  EXPECT_TRUE(QuatNear(DrawnRotation(At("/Still")), lead));

  Drawn().BeginFrame();
  EXPECT_TRUE(QuatNear(DrawnRotation(At("/Body")), math::Euler(0, 45, 0))) << "forgotten at the next frame";
  EXPECT_EQ(DrawnMatrix(At("/Still")), At("/Still").LocalToWorld());
  EXPECT_TRUE(QuatNear(Drawn().Lead(At("/Body")), math::Identity()));
}

TEST_F(DrawnPosesTest, EachTransformFindsItsOwnRecordsWhateverElseWasRecordedPlacedOrLedAroundIt) {
  StepBody();
  Transform& still = At("/Still");
  // A second record of the same transform in a step: the first one draws it.
  Drawn().Record(At("/Body"), Vec3(100, 0, 0), math::Identity());
  Drawn().SetFraction(0.5f);
  EXPECT_TRUE(VecNear(DrawnPosition(At("/Body")), Vec3(2, 0, 0), 1e-5f));

  // A transform made after the one recorded is gone (it may take over its object slot)
  // is drawn where it stands until it is recorded itself, then from its own record.
  SceneObject::Destroy(Find("/Body"));
  GetEngine().FlushDestroyed();
  Transform& fresh = Find("/Still")->CreateChild("Fresh")->GetTransform();
  Transform& other = GetEngine().ActiveScene()->CreateObject("Other")->GetTransform();
  EXPECT_EQ(DrawnMatrix(fresh), fresh.LocalToWorld());
  EXPECT_EQ(DrawnMatrix(other), other.LocalToWorld());
  const Vec3 from = other.Position();
  other.SetPosition(from + Vec3(0, 0, 4));
  Drawn().Record(other, from, math::Identity());
  EXPECT_TRUE(VecNear(DrawnPosition(other), from + Vec3(0, 0, 2), 1e-5f));
  EXPECT_EQ(DrawnMatrix(fresh), fresh.LocalToWorld());

  // A placed pose and a lead on one transform are both forgotten at the next frame, also
  // when only one of them is set again.
  Drawn().SetDrawn(still, Vec3(0, 9, 0), math::Identity());
  Drawn().SetLead(still, math::AngleAxis(90.0f, Vec3(0, 1, 0)));
  EXPECT_TRUE(VecNear(DrawnPosition(still), Vec3(0, 9, 0), 1e-5f)) << "placed, not turned about itself";
  Drawn().BeginFrame();
  Drawn().SetLead(still, math::AngleAxis(90.0f, Vec3(0, 1, 0)));
  EXPECT_TRUE(VecNear(DrawnPosition(still), Vec3(5, 0, 0), 1e-5f)) << "the placed pose of the last frame is gone";
  EXPECT_TRUE(QuatNear(DrawnRotation(still), math::AngleAxis(90.0f, Vec3(0, 1, 0))));
  Drawn().BeginFrame();
  Drawn().SetDrawn(still, Vec3(0, 9, 0), math::Identity());
  EXPECT_TRUE(QuatNear(DrawnRotation(still), math::Identity())) << "the lead of the last frame is gone";
  // The step's record outlives the frame's placed poses and leads, not the next step.
  EXPECT_TRUE(VecNear(DrawnPosition(other), from + Vec3(0, 0, 2), 1e-5f));
  Drawn().BeginStep();
  EXPECT_EQ(DrawnPosition(other), other.Position());
}

class EarlyProbe final : public Component {
  SALTO_COMPONENT(EarlyProbe)

 public:
  void OnEarlyUpdate() override { Journal().push_back("early"); }
  void OnPhysicsStep() override { Journal().push_back("step"); }
  void OnUpdate() override { Journal().push_back("update"); }
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }
};

TEST_F(DrawnPosesTest, EarlyUpdateRunsBeforeTheFramesStepsAndTheFractionIsTheRemainderAfterThem) {
  EarlyProbe::Journal().clear();
  Find("/Still")->AddComponent<EarlyProbe>();
  GetEngine().GetTime().physicsAccumulator = 0.0;
  Time::SetFixedDeltaTime(0.125f);
  SetFrameStep(0.1875f);  // one step in the first frame, two in the second
  StepFrames(2);
  EXPECT_EQ(EarlyProbe::Journal(), (std::vector<std::string>{"early", "step", "update", "early", "step", "step", "update"}));
  EXPECT_NEAR(Time::StepFraction(), 0.0f, 1e-4f);
  StepFrames(1);
  EXPECT_NEAR(Time::StepFraction(), 0.5f, 1e-4f) << "0.0625 s left of a 0.125 s step";
  EXPECT_NEAR(Drawn().Fraction(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace salto::test
