// What the animator writes into the skeleton: cross-fades between the outgoing and the
// incoming pose, fades that interrupt others, the bind pose for joints a clip leaves
// out, freezing while disabled, and how it reports misuse.

#include <gtest/gtest.h>

#include "engine/character/AnimatorController.h"
#include "engine/io/AssetCache.h"
#include "tests/support/Approx.h"
#include "tests/support/character/AnimationFixture.h"

namespace salto::test {
namespace {

// a: Arm pitches 0° → 90° over 1 s (once), the root joint sits 1 m up.
// b: Arm rolled 120°, Hand pitched 50°, the root joint at (0, 3, 4).
// c: Arm turned 90° about y; the root joint is not animated.
// a --Go (fade 0.4, interruptible)--> b --Back (fade 0.2)--> c;  b --Stop--> a
constexpr const char* kRig = R"({"objects": [{"name": "Rig", "components": [
    {"Skeleton": {"_rootJoint": "Root"}}, {"Animator": {"_controller": "animations/fade.controller.json"}}],
    "children": [{"name": "Root", "position": [0, 0.5, 0], "children": [
      {"name": "Arm", "children": [{"name": "Hand", "rotation": [0, 0, 10]}]},
      {"name": "Other", "rotation": [0, 33, 0]}]}]}]})";

class AnimatorPose : public AnimationFixture {
 protected:
  AnimatorPose() {
    SetFrameStep(0.1f);
    WriteAsset("animations/a.json", R"({"length": 1, "joints": {
        "Arm": {"rotation": [[0, [0, 0, 0]], [1, [90, 0, 0]]]}, "Root": {"position": [[0, [0, 1, 0]]]}}})");
    WriteAsset("animations/b.json", R"({"loop": true, "joints": {
        "Arm": {"rotation": [[0, [0, 0, 120]]]}, "Hand": {"rotation": [[0, [50, 0, 0]]]},
        "Root": {"position": [[0, [0, 3, 4]]]}}})");
    WriteAsset("animations/c.json", R"({"loop": true, "joints": {"Arm": {"rotation": [[0, [0, 90, 0]]]}}})");
    WriteAsset("animations/fade.controller.json", R"({
      "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"},
                     {"name": "Stop", "type": "trigger"}],
      "states": [
        {"name": "a", "clip": "animations/a.json", "transitions": [
          {"to": "b", "conditions": [{"trigger": "Go"}], "fade": 0.4, "interruptible": true}]},
        {"name": "b", "clip": "animations/b.json", "transitions": [
          {"to": "c", "conditions": [{"trigger": "Back"}], "fade": 0.2},
          {"to": "a", "conditions": [{"trigger": "Stop"}]}]},
        {"name": "c", "clip": "animations/c.json"}
      ]})");
  }

  void LoadRig() {
    ASSERT_NE(LoadScene(kRig), nullptr);
    animator = Get<Animator>("/Rig");
    root = &Find("/Rig/Root")->GetTransform();
    arm = &Find("/Rig/Root/Arm")->GetTransform();
    hand = &Find("/Rig/Root/Arm/Hand")->GetTransform();
    other = &Find("/Rig/Root/Other")->GetTransform();
  }

  Animator* animator = nullptr;
  Transform* root = nullptr;
  Transform* arm = nullptr;
  Transform* hand = nullptr;
  Transform* other = nullptr;
};

TEST_F(AnimatorPose, ACrossFadeBlendsTheOutgoingAndIncomingPosesLinearlyOverTheFade) {
  LoadRig();
  StepFrames(2);  // a has played 0.1 s
  animator->SetTrigger("Go");
  StepFrames(1);  // a has played 0.2 s; the fade to b starts
  const Quat b = math::Euler(0, 0, 120);
  const Quat handBind = math::Euler(0, 0, 10);
  const Quat handB = math::Euler(50, 0, 0);
  struct Case {
    int frames;  // frames since the transition fired
    float weight;
    bool fading;
  };
  const Case cases[] = {{0, 0.0f, true}, {1, 0.25f, true}, {2, 0.5f, true}, {3, 0.75f, true}, {4, 1.0f, false}, {5, 1.0f, false}};
  int stepped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames into the fade");
    StepFrames(c.frames - stepped);
    stepped = c.frames;
    EXPECT_EQ(animator->CurrentStateName(), "b");
    EXPECT_EQ(animator->IsInTransition(), c.fading);
    EXPECT_NEAR(animator->BlendWeight(), c.weight, 1e-5);
    // The outgoing state keeps playing during the fade: a's arm goes on pitching.
    const Quat a = math::Euler(90.0f * std::min(0.2f + 0.1f * static_cast<float>(c.frames), 1.0f), 0, 0);
    EXPECT_TRUE(QuatNear(arm->LocalRotation(), math::Slerp(a, b, c.weight), 0.1f));
    // a leaves Hand out, so it fades from its bind pose.
    EXPECT_TRUE(QuatNear(hand->LocalRotation(), math::Slerp(handBind, handB, c.weight), 0.1f));
    EXPECT_TRUE(VecNear(root->LocalPosition(), math::Lerp(Vec3(0, 1, 0), Vec3(0, 3, 4), c.weight), 1e-4f));
  }
}

TEST_F(AnimatorPose, ATransitionThatInterruptsAFadeStartsFromTheBlendedPoseShown) {
  LoadRig();
  StepFrames(1);
  animator->SetTrigger("Go");
  StepFrames(3);  // the fade a → b is at weight 0.5
  ASSERT_NEAR(animator->BlendWeight(), 0.5f, 1e-5);
  const Quat heldArm = arm->LocalRotation();
  const Vec3 heldRoot = root->LocalPosition();
  animator->SetTrigger("Back");
  StepFrames(1);  // b → c interrupts: the new fade starts at the pose shown last frame
  EXPECT_EQ(animator->CurrentStateName(), "c");
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_EQ(animator->StateMachine()->SourceState(), -1);
  EXPECT_TRUE(animator->StateMachine()->SourceIsHeldPose());
  EXPECT_TRUE(QuatNear(arm->LocalRotation(), heldArm, 0.1f));
  StepFrames(1);
  EXPECT_NEAR(animator->BlendWeight(), 0.5f, 1e-5);
  EXPECT_TRUE(QuatNear(arm->LocalRotation(), math::Slerp(heldArm, math::Euler(0, 90, 0), 0.5f), 0.1f));
  // c leaves the root joint out: it fades toward its bind position.
  EXPECT_TRUE(VecNear(root->LocalPosition(), math::Lerp(heldRoot, Vec3(0, 0.5f, 0), 0.5f), 1e-4f));
  StepFrames(1);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_TRUE(QuatNear(arm->LocalRotation(), math::Euler(0, 90, 0), 0.1f));
  EXPECT_TRUE(VecNear(root->LocalPosition(), Vec3(0, 0.5f, 0)));
}

TEST_F(AnimatorPose, JointsAClipLeavesOutTakeTheBindPoseAndJointsNoClipAnimatesAreLeftAlone) {
  LoadRig();
  animator->SetTrigger("Go");
  StepFrames(6);
  ASSERT_FALSE(animator->IsInTransition());
  EXPECT_TRUE(QuatNear(hand->LocalRotation(), math::Euler(50, 0, 0)));
  other->SetLocalRotation(math::Euler(0, 0, 77));  // another system owns this joint
  animator->SetTrigger("Stop");
  StepFrames(2);
  EXPECT_EQ(animator->CurrentStateName(), "a");
  EXPECT_TRUE(QuatNear(hand->LocalRotation(), math::Euler(0, 0, 10)));
  EXPECT_TRUE(QuatNear(other->LocalRotation(), math::Euler(0, 0, 77)));
  // Only the channels some clip animates are written: nobody animates the arm's position.
  arm->SetLocalPosition(Vec3(0.25f, 0, 0));
  StepFrames(1);
  EXPECT_TRUE(VecNear(arm->LocalPosition(), Vec3(0.25f, 0, 0)));
}

TEST_F(AnimatorPose, DisablingFreezesThePoseAndTheClockAndEnablingResumes) {
  LoadRig();
  StepFrames(3);  // a at 0.2 s: the arm at 18°
  ASSERT_TRUE(QuatNear(arm->LocalRotation(), math::Euler(18, 0, 0), 0.1f));
  animator->SetEnabled(false);
  animator->SetTrigger("Go");
  StepFrames(5);
  EXPECT_TRUE(QuatNear(arm->LocalRotation(), math::Euler(18, 0, 0), 0.1f));
  EXPECT_NEAR(animator->NormalizedTime(), 0.2f, 1e-5);
  EXPECT_EQ(animator->CurrentStateName(), "a");
  EXPECT_TRUE(animator->IsTriggerSet("Go"));
  // A ragdoll (or anything) may move the frozen joints; the animator leaves them be.
  arm->SetLocalRotation(math::Euler(0, 45, 0));
  StepFrames(2);
  EXPECT_TRUE(QuatNear(arm->LocalRotation(), math::Euler(0, 45, 0)));

  animator->SetEnabled(true);
  StepFrames(1);  // a goes on from 0.2 s to 0.3 s, and the waiting trigger starts the fade
  EXPECT_EQ(animator->CurrentStateName(), "b");
  EXPECT_NEAR(animator->StateMachine()->SourceTime(), 0.3, 1e-5);
  EXPECT_TRUE(QuatNear(arm->LocalRotation(), math::Euler(27, 0, 0), 0.1f));
}

TEST_F(AnimatorPose, AMisnamedParameterWarnsOncePerControllerAndName) {
  ASSERT_NE(LoadScene(R"({"objects": [
      {"name": "One", "components": [{"Skeleton": {"_rootJoint": "Root"}},
                                     {"Animator": {"_controller": "animations/fade.controller.json"}}],
       "children": [{"name": "Root"}]},
      {"name": "Two", "components": [{"Skeleton": {"_rootJoint": "Root"}}],
       "children": [{"name": "Root"}, {"name": "Body", "components": [
         {"Animator": {"_controller": "animations/fade.controller.json"}}]}]}]})"),
            nullptr);
  Animator* one = Get<Animator>("/One");
  Animator* two = Get<Animator>("/Two/Body");
  StepFrames(1);
  EXPECT_EQ(two->GetSkeleton(), Find("/Two")->GetComponent<Skeleton>());  // found on a parent
  GetLog().Clear();

  one->SetTrigger("Jumpp");
  one->SetTrigger("Jumpp");
  two->SetTrigger("Jumpp");
  two->ResetTrigger("Jumpp");
  EXPECT_FALSE(one->IsTriggerSet("Jumpp"));
  EXPECT_FALSE(two->GetBool("Jumpp"));
  one->SetBool("Jumpp", true);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(GetLog().Contains("controller animations/fade.controller.json has no parameter \"Jumpp\"", LogLevel::Warning));

  two->SetBool("IsSalt", true);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 2);
  EXPECT_TRUE(GetLog().Contains("controller animations/fade.controller.json has no parameter \"IsSalt\"", LogLevel::Warning));

  // A name of the other kind warns once as well, and changes nothing.
  one->SetBool("Go", true);
  two->SetBool("Go", true);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 3);
  EXPECT_TRUE(GetLog().Contains("the parameter \"Go\" is a trigger, not a bool", LogLevel::Warning));
  EXPECT_FALSE(one->IsTriggerSet("Go"));
  StepFrames(2);
  EXPECT_EQ(one->CurrentStateName(), "a");
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 3);
}

TEST_F(AnimatorPose, WithoutASkeletonTheStatesStillPlay) {
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Prop", "components": [
      {"Animator": {"_controller": "animations/fade.controller.json"}}]}]})"),
            nullptr);
  Animator* animator = Get<Animator>("/Prop");
  StepFrames(1);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(GetLog().Contains("Animator on /Prop finds no Skeleton on its object or its parents", LogLevel::Warning));
  animator->SetTrigger("Go");
  StepFrames(3);
  EXPECT_EQ(animator->CurrentStateName(), "b");
  EXPECT_NEAR(animator->BlendWeight(), 0.5f, 1e-5);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorPose, AClipJointTheSkeletonLacksIsReportedOnceAndTheRestPlays) {
  WriteAsset("animations/tail.json", R"({"loop": true, "joints": {
      "Tail": {"rotation": [[0, [0, 0, 0]], [1, [0, 40, 0]]]}, "Arm": {"rotation": [[0, [10, 0, 0]]]}}})");
  WriteAsset("animations/tail.controller.json", R"({"parameters": [{"name": "Go", "type": "trigger"}],
      "states": [{"name": "wag", "clip": "animations/tail.json",
                  "transitions": [{"to": "wag2", "conditions": [{"trigger": "Go"}]}]},
                 {"name": "wag2", "clip": "animations/tail.json"}]})");
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Rig", "components": [
      {"Skeleton": {"_rootJoint": "Root"}}, {"Animator": {"_controller": "animations/tail.controller.json"}}],
      "children": [{"name": "Root", "children": [{"name": "Arm"}]}]}]})"),
            nullptr);
  StepFrames(2);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(GetLog().Contains(
      "clip animations/tail.json animates the joint \"Tail\", which the skeleton of /Rig does not have", LogLevel::Warning));
  EXPECT_TRUE(QuatNear(Find("/Rig/Root/Arm")->GetTransform().LocalRotation(), math::Euler(10, 0, 0)));
}

TEST_F(AnimatorPose, ReplacingTheControllerStartsItsDefaultStateWithDefaultParameters) {
  LoadRig();
  animator->SetTrigger("Go");
  StepFrames(2);
  ASSERT_EQ(animator->CurrentStateName(), "b");
  WriteAsset("animations/other.controller.json", R"({"parameters": [{"name": "Flag", "type": "bool", "default": true}],
      "defaultState": "c", "states": [{"name": "b", "clip": "animations/b.json"}, {"name": "c", "clip": "animations/c.json"}]})");
  Result<std::shared_ptr<AnimatorController>> other = AssetCache::Load<AnimatorController>("animations/other.controller.json");
  ASSERT_TRUE(other.Ok());
  animator->SetController(other.Value());
  EXPECT_EQ(animator->CurrentStateName(), "c");
  EXPECT_TRUE(animator->GetBool("Flag"));
  StepFrames(1);
  EXPECT_TRUE(QuatNear(arm->LocalRotation(), math::Euler(0, 90, 0)));
  EXPECT_FALSE(animator->IsInTransition());
}

}  // namespace
}  // namespace salto::test
