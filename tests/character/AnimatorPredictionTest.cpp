// What the Animator tells its readers (the active ragdoll): the pose it last sampled,
// untouched by anyone who writes the joints afterwards, and the pose its next update will
// sample, predicted without changing anything.

#include <gtest/gtest.h>

#include "tests/support/Approx.h"
#include "tests/support/character/AnimationFixture.h"

namespace salto::test {
namespace {

// a: Arm pitches 0° → 40° → 100° (keys at 0, 0.25, 1 s, once); the root joint sits 1 m up.
// b: Arm rolled 120°, the root joint at (0, 3, 4). a --Go (fade 0.4)--> b.
constexpr const char* kRig = R"({"objects": [{"name": "Rig", "components": [
    {"Skeleton": {"_rootJoint": "Root"}}, {"Animator": {"_controller": "animations/p.controller.json"}}],
    "children": [{"name": "Root", "position": [0, 0.5, 0], "children": [
      {"name": "Arm"}, {"name": "Other", "rotation": [0, 33, 0]}]}]}]})";

class AnimatorPrediction : public AnimationFixture {
 protected:
  AnimatorPrediction() {
    SetFrameStep(0.1f);
    WriteAsset("animations/a.json", R"({"length": 1, "joints": {
        "Arm": {"rotation": [[0, [0, 0, 0]], [0.25, [40, 0, 0]], [1, [100, 0, 0]]]},
        "Root": {"position": [[0, [0, 1, 0]]]}}})");
    WriteAsset("animations/b.json", R"({"loop": true, "joints": {
        "Arm": {"rotation": [[0, [0, 0, 120]]]}, "Root": {"position": [[0, [0, 3, 4]]]}}})");
    WriteAsset("animations/p.controller.json", R"({
      "parameters": [{"name": "Go", "type": "trigger"}],
      "states": [
        {"name": "a", "clip": "animations/a.json", "transitions": [
          {"to": "b", "conditions": [{"trigger": "Go"}], "fade": 0.4}]},
        {"name": "b", "clip": "animations/b.json"}]})");
    EXPECT_NE(LoadScene(kRig), nullptr);
    animator = Get<Animator>("/Rig");
    skeleton = Get<Skeleton>("/Rig");
  }

  int Joint(const char* name) const { return skeleton->FindJoint(name); }
  const JointPose& Sampled(const char* name) const {
    return animator->AnimatedPose()[static_cast<std::size_t>(Joint(name))];
  }

  Animator* animator = nullptr;
  Skeleton* skeleton = nullptr;
};

TEST_F(AnimatorPrediction, TheSampledPoseIsWhatWasWrittenAndStaysWhenOthersWriteTheJoints) {
  StepFrames(3);  // a at 0.2 s
  ASSERT_EQ(animator->AnimatedPose().size(), skeleton->JointCount());
  EXPECT_TRUE(QuatNear(Sampled("Arm").rotation, math::Euler(32, 0, 0), 0.05f));
  EXPECT_TRUE(QuatNear(Sampled("Arm").rotation, skeleton->FindJointTransform("Arm")->LocalRotation()));
  EXPECT_TRUE(VecNear(Sampled("Root").position, Vec3(0, 1, 0)));
  // A joint no clip animates holds its bind pose in the sampled pose.
  EXPECT_TRUE(QuatNear(Sampled("Other").rotation, math::Euler(0, 33, 0)));
  // The ragdoll's mapping writes the joints after the update: the sampled pose stays.
  skeleton->FindJointTransform("Arm")->SetLocalRotation(math::Euler(0, 0, 80));
  skeleton->FindJointTransform("Other")->SetLocalRotation(math::Euler(10, 0, 0));
  EXPECT_TRUE(QuatNear(Sampled("Arm").rotation, math::Euler(32, 0, 0), 0.05f));
  EXPECT_TRUE(QuatNear(Sampled("Other").rotation, math::Euler(0, 33, 0)));
  // Disabled, it stays where it was however long the game goes on.
  animator->SetEnabled(false);
  StepFrames(4);
  EXPECT_TRUE(QuatNear(Sampled("Arm").rotation, math::Euler(32, 0, 0), 0.05f));
}

TEST_F(AnimatorPrediction, ThePredictionIsTheNextUpdatesPoseAndChangesNothing) {
  struct Case {
    const char* name;
    int framesBefore;  // frames run before the prediction
    bool go;           // the trigger is set just before predicting
    float seconds;     // predicted ahead (the next frame's step)
  };
  // Before its first frame the Animator has nothing to tell.
  std::vector<JointPose> predicted;
  animator->PredictPose(0.1f, predicted);
  EXPECT_TRUE(predicted.empty());
  // Times are a's clip time after each case's frame.
  const Case cases[] = {
      {"after the first frame (0 → 0.1 s)", 1, false, 0.1f},      {"inside a key span (→ 0.2 s)", 0, false, 0.1f},
      {"across the key at 0.25 s (→ 0.3 s)", 0, false, 0.1f},     {"a longer step (→ 0.6 s)", 0, false, 0.3f},
      {"a trigger that fires in the next update", 0, true, 0.1f}, {"inside the fade", 1, false, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepFrames(c.framesBefore);
    if (c.go) animator->SetTrigger("Go");
    const std::string state = animator->CurrentStateName();
    const std::vector<JointPose> before = animator->AnimatedPose();
    ASSERT_EQ(before.size(), skeleton->JointCount());
    animator->PredictPose(c.seconds, predicted);
    // Nothing moved: the state, the trigger, the sampled pose.
    EXPECT_EQ(animator->CurrentStateName(), state);
    EXPECT_EQ(animator->IsTriggerSet("Go"), c.go);
    EXPECT_TRUE(QuatNear(animator->AnimatedPose()[static_cast<std::size_t>(Joint("Arm"))].rotation,
                         before[static_cast<std::size_t>(Joint("Arm"))].rotation));
    SetFrameStep(c.seconds);
    StepFrames(1);
    SetFrameStep(0.1f);
    ASSERT_EQ(predicted.size(), animator->AnimatedPose().size());
    for (std::size_t j = 0; j < predicted.size(); ++j) {
      EXPECT_TRUE(QuatNear(predicted[j].rotation, animator->AnimatedPose()[j].rotation, 0.01f))
          << skeleton->JointName(j);
      EXPECT_TRUE(VecNear(predicted[j].position, animator->AnimatedPose()[j].position, 1e-5f))
          << skeleton->JointName(j);
    }
  }
  EXPECT_EQ(animator->CurrentStateName(), "b");
  EXPECT_TRUE(animator->IsInTransition());
}

TEST_F(AnimatorPrediction, ADisabledAnimatorPredictsItsFrozenPose) {
  StepFrames(3);
  animator->SetEnabled(false);
  std::vector<JointPose> predicted;
  animator->PredictPose(0.5f, predicted);
  ASSERT_EQ(predicted.size(), animator->AnimatedPose().size());
  EXPECT_TRUE(QuatNear(predicted[static_cast<std::size_t>(Joint("Arm"))].rotation, math::Euler(32, 0, 0), 0.05f));
}

}  // namespace
}  // namespace salto::test
